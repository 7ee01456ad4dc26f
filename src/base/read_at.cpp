/*
 * Fills a buffer from an offset, moving each further read past the bytes already in.
 */
#include "base/read_at.h"

#include "base/platform.h"

long long read_at(int fd, void *buffer, std::size_t size, long long offset)
{
	return read_until_full(buffer, size, [&](char *bytes, std::size_t n, std::size_t done) {
		return read_some_at(fd, bytes, n, offset + static_cast<long long>(done));
	});
}
