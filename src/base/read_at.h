// Reading a whole run of bytes at an offset, on the platform's single
// reads: what every program reads its files with, the page too.
#pragma once

#include <cstddef>

// Reads `size` bytes from `offset` on, fewer only where the file ends.
// Gives the number of bytes read, or -1; errno is ESPIPE for a file that
// cannot seek, such as a pipe.
long long read_at(int fd, void *buffer, std::size_t size, long long offset);

// The loop of every whole read: `read_one(bytes, n, done)` reads at most
// `n` bytes into `bytes`, `done` bytes having come before. Reads until
// `size` bytes are in or a read gives none: the number read, or -1.
template <typename one_read>
long long read_until_full(void *buffer, std::size_t size, one_read read_one)
{
	char *bytes = static_cast<char *>(buffer);
	std::size_t done = 0;
	while (done < size) {
		const long long n = read_one(bytes + done, size - done, done);
		if (n < 0)
			return -1;
		if (n == 0)
			break;
		done += static_cast<std::size_t>(n);
	}
	return static_cast<long long>(done);
}
