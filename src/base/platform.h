// What every program needs of where it runs, the page in a browser too:
// writing text on standard output and error, and reading a file at an
// offset. One implementation per platform: platform_posix.cpp,
// platform_win32.cpp, and web/platform_web.cpp for the page, where the
// files are those its user gave it. What only the programs that run on an
// operating system need is in system.h.
//
// Files are the C runtime's file descriptors, -1 for none. A call that
// fails leaves the reason in errno.
#pragma once

#include <cstddef>

// Writes the text of a message on standard output (1) or standard error
// (2), all `size` bytes of it: to a Windows console as characters, which it
// shows in any code page; elsewhere as the bytes they are. False on
// failure.
bool write_text(int fd, const char *text, std::size_t size);

// One read of at most `size` bytes at `offset`: the number of bytes read
// (0 at the end of the file), or -1; an interrupted call is retried. On a
// file that cannot seek, such as a pipe, it fails with errno ESPIPE. The
// loop that reads every byte is read_at (base/read_at.h).
long long read_some_at(int fd, void *buffer, std::size_t size, long long offset);

// The size of the file on a disk open as `fd`, or -1.
long long file_size(int fd);

// The character that separates the folders of a path as the programs
// write it: '/', and '\\' on Windows, where no name of a file holds one.
extern const char FOLDER_SEPARATOR;
