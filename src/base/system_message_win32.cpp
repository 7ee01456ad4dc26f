// The system's words on Windows: the C runtime's where it set errno, the
// system's own otherwise, in UTF-8.
#include "base/system_message.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/win32_text.h"

std::string system_message()
{
	// The C runtime's message where it set errno, the system's otherwise.
	if (errno != 0)
		return strerror(errno);
	// Said the same way whatever words the system has for it.
	const DWORD error = GetLastError();
	if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
		return "in use by another program";
	wchar_t text[512];
	DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
	    nullptr, error, 0, text, sizeof text / sizeof text[0], nullptr);
	while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.'))
		n--;
	char utf8[2048];
	const int length = utf8_of(text, static_cast<int>(n), utf8, sizeof utf8);
	return length < 0 ? std::string("error ") + std::to_string(error) :
			    std::string(utf8, static_cast<std::size_t>(length));
}
