// The data of a zip member kept by deflate, inflated only as far as it is
// read: the first bytes of a model need the first few hundred bytes of its
// stream, however much more the stream would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/reader.h"

// A member's stream being inflated.
struct inflation;

// Starts inflating the `compressed` bytes that `read` gives from `offset`
// on. Null when no memory is left for it.
std::unique_ptr<inflation, void (*)(inflation *)> start_inflation(const byte_reader &read,
    long long offset, uint64_t compressed);

// Reads `length` bytes of the inflated member from `offset` into `buffer`,
// inflating forward to them (and from the start again for an offset
// already passed): the number read, fewer where the stream ends, or -1
// when it is corrupt or cannot be read.
long long read_inflated(inflation *stream, void *buffer, std::size_t length, long long offset);

// How many compressed bytes the stream has read so far.
uint64_t compressed_bytes_read(const inflation *stream);
