#include "base/files.h"

#include "base/system.h"

long long read_exactly(int fd, void *buffer, std::size_t size)
{
	return read_until_full(buffer, size,
	    [&](char *bytes, std::size_t n, std::size_t) { return read_some(fd, bytes, n); });
}

// Writes until all `size` bytes are out: from `offset` on, or where the
// file stands when `offset` is negative.
static bool write_fully(int fd, const void *buffer, std::size_t size, long long offset)
{
	const char *bytes = static_cast<const char *>(buffer);
	std::size_t done = 0;
	while (done < size) {
		long long n = offset < 0 ? write_some(fd, bytes + done, size - done) :
					   write_some_at(fd, bytes + done, size - done,
					       offset + static_cast<long long>(done));
		if (n <= 0)
			return false;
		done += static_cast<std::size_t>(n);
	}
	return true;
}

bool write_all(int fd, const void *buffer, std::size_t size)
{
	return write_fully(fd, buffer, size, -1);
}

bool write_all_at(int fd, const void *buffer, std::size_t size, long long offset)
{
	return write_fully(fd, buffer, size, offset);
}
