// The services of platform.h in a browser page, compiled to WebAssembly:
// the files are those the user gave the page, which its script holds by
// the numbers it gave them (Module.tevrin.files), and reads with
// File.slice when asked; what would go to standard output and error is
// handed to the script (Module.tevrin.write). Nothing is opened by name:
// a page sees no file system.
#include "base/platform.h"

#include <cerrno>
#include <emscripten.h>

// Reads `size` bytes at `offset` of the file `fd` into `buffer`, waiting
// for the browser: the number read, or -1 for no such file or a failed
// read. The script keeps the last block it read of each file, so that the
// small reads of a report (a header, then the next member's) take few
// reads of the file; page_read_cached copies from that block without
// waiting (a wait costs the module an unwinding of its stack), or says -2
// when the block does not hold the bytes.
EM_JS(double, page_read_cached, (int fd, void *buffer, double size, double offset),
    { return Module.tevrin.readCached(fd, buffer, size, offset); });
EM_ASYNC_JS(double, page_read_at, (int fd, void *buffer, double size, double offset),
    { return await Module.tevrin.readAt(fd, buffer, size, offset); });

// The size of the file `fd`, or -1.
EM_JS(double, page_file_size, (int fd), { return Module.tevrin.fileSize(fd); });

// Gives the script `size` bytes of UTF-8 text for standard output (1) or
// error (2).
EM_JS(void, page_write, (int fd, const char *text, double size),
    { Module.tevrin.write(fd, UTF8ToString(text, size)); });

char **arguments_in_utf8(int *, char **argv)
{
	return argv;
}

void ensure_standard_streams() {}

bool is_terminal(int)
{
	return false;
}

bool output_is_utf8()
{
	return true;
}

bool write_text(int fd, const char *text, std::size_t size)
{
	page_write(fd, text, static_cast<double>(size));
	return true;
}

bool code_page_character(unsigned char, char *, std::size_t)
{
	return false;
}

bool device_names_reserved()
{
	return false;
}

int open_input(const char *)
{
	errno = ENOSYS;
	return -1;
}

int open_for_update(const char *)
{
	errno = ENOSYS;
	return -1;
}

long long file_size(int fd)
{
	return static_cast<long long>(page_file_size(fd));
}

bool close_file(int)
{
	// The page keeps its files until the user gives it others.
	return true;
}

long long read_some(int, void *, std::size_t)
{
	errno = ESPIPE;
	return -1;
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

long long write_some(int fd, const void *buffer, std::size_t size)
{
	if (fd != 1 && fd != 2) {
		errno = EBADF;
		return -1;
	}
	page_write(fd, static_cast<const char *>(buffer), static_cast<double>(size));
	return static_cast<long long>(size);
}

long long write_some_at(int, const void *, std::size_t, long long)
{
	// The page saves a change itself, as a download or through the
	// browser's own file access.
	errno = EROFS;
	return -1;
}

bool is_regular_file(int)
{
	return true;
}

void lock_exclusively(int) {}

deferred_interrupts defer_interrupts()
{
	return {};
}

void allow_interrupts(const deferred_interrupts &) {}

long long kernel_copy_at(int, int, long long offset)
{
	return offset;
}

file_identity compare_files(int, const char *)
{
	return file_identity::UNKNOWN;
}
