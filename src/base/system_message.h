// The system's words for what went wrong, as the messages of tevrin-flags
// and the page give them: "No such file or directory".
#pragma once

#include <string>

// The message for the error that the last call reported. One
// implementation per platform: system_message_posix.cpp (the page's too,
// whose C library is POSIX's), system_message_win32.cpp.
std::string system_message();
