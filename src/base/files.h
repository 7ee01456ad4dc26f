// Reading and writing whole runs of bytes where a file stands, and
// writing them at an offset, on the system's single calls (system.h).
// Reading at an offset is read_at (read_at.h).
#pragma once

#include <cstddef>

#include "base/read_at.h"

// Reads `size` bytes from where the file stands, fewer only where it ends:
// the number read, or -1.
long long read_exactly(int fd, void *buffer, std::size_t size);

// Writes all `size` bytes where the file stands, or from `offset` on;
// false on failure.
bool write_all(int fd, const void *buffer, std::size_t size);
bool write_all_at(int fd, const void *buffer, std::size_t size, long long offset);
