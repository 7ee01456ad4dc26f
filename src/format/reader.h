// How the format layer reads what it reads: a file, a member of an
// archive, an inflated stream, or bytes in memory in the browser.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Reads `length` bytes from `offset` into `buffer`: the number read, fewer
// only where the bytes end; READ_FAILED when the system could not read
// them (errno says why); READ_CORRUPT where what was read is not what its
// format says (a deflated stream that is corrupt or ends early).
using byte_reader = std::function<long long(void *buffer, std::size_t length, long long offset)>;
inline constexpr long long READ_FAILED = -1, READ_CORRUPT = -2;

// A reader of the file open as `fd`, its offsets counted from `start`.
byte_reader file_reader(int fd, long long start = 0);

// A reader of `data`, which it reads where it lies while it lasts.
byte_reader memory_reader(const std::vector<unsigned char> &data);

// Where a model's bytes lie in the file that holds it: the whole file, a
// PAK member's range, or a zip member's data, stored or deflated.
enum class place_kind { FILE, PAK_MEMBER, ZIP_MEMBER };
struct model_place {
	place_kind kind = place_kind::FILE;
	long long offset = 0;  // of its first byte; of a zip member, of its data
	long long size = 0;  // its bytes, inflated; of a FILE, 0 unless --check asked for it
	bool deflated = false;  // a zip member kept by deflate
	long long stored = 0;  // of a deflated member: its compressed bytes
};
