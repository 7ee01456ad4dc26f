// Reading and writing whole runs of bytes, on the system's single calls.
#pragma once

#include <cstddef>

// Reads `size` bytes from `offset` on, fewer only where the file ends.
// Gives the number of bytes read, or -1; errno is ESPIPE for a file that
// cannot seek, such as a pipe.
long long read_at(int fd, void *buffer, std::size_t size, long long offset);

// Reads `size` bytes from where the file stands, fewer only where it ends:
// the number read, or -1.
long long read_exactly(int fd, void *buffer, std::size_t size);

// Writes all `size` bytes where the file stands, or from `offset` on;
// false on failure.
bool write_all(int fd, const void *buffer, std::size_t size);
bool write_all_at(int fd, const void *buffer, std::size_t size, long long offset);
