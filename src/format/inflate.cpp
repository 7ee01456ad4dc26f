#include "format/inflate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

// The compressed bytes are read this much at a time.
static constexpr std::size_t PIECE = 16 * 1024;

struct inflation {
	z_stream z;
	byte_reader read;
	long long start;  // where the compressed bytes are
	uint64_t compressed;  // how many there are
	uint64_t taken;  // how many have been given to zlib
	long long position;  // the offset of the next inflated byte
	bool ended;
	unsigned char in[PIECE];
};

static void end_inflation(inflation *stream)
{
	inflateEnd(&stream->z);
	delete stream;
}

inflation_owner make_inflation()
{
	inflation *stream = new (std::nothrow) inflation{};
	if (stream == nullptr)
		return { nullptr, end_inflation };
	// A raw deflate stream, as zip keeps it: no zlib header.
	if (inflateInit2(&stream->z, -MAX_WBITS) != Z_OK) {
		delete stream;
		return { nullptr, end_inflation };
	}
	return { stream, end_inflation };
}

// Back to the start of the member's stream.
static bool rewind_stream(inflation *stream)
{
	stream->z.avail_in = 0;
	stream->taken = 0;
	stream->position = 0;
	stream->ended = false;
	return inflateReset(&stream->z) == Z_OK;
}

void start_member(inflation *stream, const byte_reader &read, long long offset, uint64_t compressed,
    const unsigned char *prefetched, std::size_t prefetched_size)
{
	stream->read = read;
	stream->start = offset;
	stream->compressed = compressed;
	rewind_stream(stream);
	const std::size_t n = static_cast<std::size_t>(
	    std::min<uint64_t>({ prefetched_size, compressed, PIECE }));
	if (n > 0)
		memcpy(stream->in, prefetched, n);
	stream->z.next_in = stream->in;
	stream->z.avail_in = static_cast<uInt>(n);
	stream->taken = n;
}

// Inflates up to `length` more bytes into `out`: the number, fewer where
// the stream ends; READ_CORRUPT when it is corrupt or ends before its
// compressed bytes say it does, READ_FAILED when they cannot be read.
static long long inflate_some(inflation *stream, unsigned char *out, std::size_t length)
{
	z_stream &z = stream->z;
	z.next_out = out;
	z.avail_out = static_cast<uInt>(length);
	while (z.avail_out > 0 && !stream->ended) {
		if (z.avail_in == 0) {
			const uint64_t left = stream->compressed - stream->taken;
			if (left == 0)
				return READ_CORRUPT;
			const std::size_t piece = left < PIECE ? static_cast<std::size_t>(left) :
								 PIECE;
			const long long n = stream->read(stream->in, piece,
			    stream->start + static_cast<long long>(stream->taken));
			if (n <= 0)
				return n == READ_FAILED ? READ_FAILED : READ_CORRUPT;
			stream->taken += static_cast<uint64_t>(n);
			z.next_in = stream->in;
			z.avail_in = static_cast<uInt>(n);
		}
		const int status = inflate(&z, Z_NO_FLUSH);
		if (status == Z_STREAM_END)
			stream->ended = true;
		else if (status != Z_OK && status != Z_BUF_ERROR)
			return READ_CORRUPT;
	}
	const std::size_t produced = length - z.avail_out;
	stream->position += static_cast<long long>(produced);
	return static_cast<long long>(produced);
}

long long read_inflated(inflation *stream, void *buffer, std::size_t length, long long offset)
{
	if (offset < stream->position && !rewind_stream(stream))
		return READ_CORRUPT;
	unsigned char skipped[4096];
	while (stream->position < offset && !stream->ended) {
		const long long gap = offset - stream->position;
		const long long n = inflate_some(stream, skipped,
		    std::min<std::size_t>(sizeof skipped, static_cast<std::size_t>(gap)));
		if (n < 0)
			return n;
	}
	unsigned char *out = static_cast<unsigned char *>(buffer);
	if (stream->position < offset)
		return 0;
	// The largest piece zlib counts in one call.
	static constexpr std::size_t MOST = std::size_t{ 1 } << 30;
	std::size_t done = 0;
	while (done < length && !stream->ended) {
		const long long n = inflate_some(stream, out + done, std::min(length - done, MOST));
		if (n < 0)
			return n;
		done += static_cast<std::size_t>(n);
	}
	return static_cast<long long>(done);
}
