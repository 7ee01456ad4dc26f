// How the format layer reads what it reads: a file, a member of an
// archive, an inflated stream, or bytes in memory in the browser.
#pragma once

#include <cstddef>
#include <functional>

// Reads `length` bytes from `offset` into `buffer`: the number read, fewer
// only where the bytes end, or -1 when reading failed.
using byte_reader = std::function<long long(void *buffer, std::size_t length, long long offset)>;

// A reader of the file open as `fd`, its offsets counted from `start`.
byte_reader file_reader(int fd, long long start = 0);
