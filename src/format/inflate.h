// The data of a zip member kept by deflate, inflated only as far as it is
// read: the first bytes of a model need the first few hundred bytes of its
// stream, however much more the stream would give. One stream serves the
// members of an archive one after the other. Two implementations: with
// zlib in inflate.cpp, and with the browser's own inflation in
// inflate_web.cpp for the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/reader.h"

struct inflation;
using inflation_owner = std::unique_ptr<inflation, void (*)(inflation *)>;

// A stream for the members of an archive. Null when no memory is left for
// it.
inflation_owner make_inflation();

// Starts inflating a member: the `compressed` bytes that `read` gives from
// `offset` on, of which the first `prefetched_size` have been read into
// `prefetched` already.
void start_member(inflation *stream, const byte_reader &read, long long offset, uint64_t compressed,
    const unsigned char *prefetched, std::size_t prefetched_size);

// Reads `length` bytes of the inflated member from `offset` into `buffer`,
// inflating forward to them (and from the start again for an offset
// already passed): the number read, fewer where the stream ends;
// READ_CORRUPT when it is corrupt or ends before its compressed bytes say
// it does, READ_FAILED when they cannot be read (format/reader.h).
long long read_inflated(inflation *stream, void *buffer, std::size_t length, long long offset);

// What a message says of a deflated stream that is READ_CORRUPT.
inline constexpr char CORRUPT_DEFLATED[] = "its deflated data is corrupt or ends early";
