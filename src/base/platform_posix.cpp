// What every program needs, on a POSIX system.
#include "base/platform.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool write_text(int fd, const char *text, std::size_t size)
{
	while (size > 0) {
		const ssize_t n = write(fd, text, size);
		// A signal before any byte moved is no failure: the same bytes are tried again.
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		// A short write of 300 out of 1000 bytes leaves 700 for the next turn.
		text += n;
		size -= static_cast<std::size_t>(n);
	}
	return true;
}

long long read_some_at(int fd, void *buffer, std::size_t size, long long offset)
{
	ssize_t n;
	while ((n = pread(fd, buffer, size, static_cast<off_t>(offset))) < 0 && errno == EINTR)
		continue;
	return n;
}

long long file_size(int fd)
{
	struct stat st;
	// Pipes and devices give -1, even when fstat succeeds.
	return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

const char FOLDER_SEPARATOR = '/';
