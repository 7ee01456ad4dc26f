// What every program needs (base/platform.h), in a browser page compiled
// to WebAssembly: the files are those the user gave the page, which its
// script holds by the numbers it gave them, and reads with File.slice when
// asked; what would go to standard output and error is handed to the
// script. Nothing is opened by name: a page sees no file system.
#include "base/platform.h"

#include <cerrno>

#include "web/bridge.h"

const char FOLDER_SEPARATOR = '/';

bool write_text(int fd, const char *text, std::size_t size)
{
	page_write(fd, text, static_cast<double>(size));
	return true;
}

long long read_some_at(int fd, void *buffer, std::size_t size, long long offset)
{
	double n = page_read_cached(fd, buffer, static_cast<double>(size),
	    static_cast<double>(offset));
	if (n == -2)
		n = page_read_at(fd, buffer, static_cast<double>(size),
		    static_cast<double>(offset));
	if (n < 0)
		errno = EIO;
	return static_cast<long long>(n);
}

long long file_size(int fd)
{
	return static_cast<long long>(page_file_size(fd));
}
