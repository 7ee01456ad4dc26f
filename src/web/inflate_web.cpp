// Inflating zip members in a browser page, with the browser's own
// DecompressionStream("deflate-raw"): the page carries no zlib. The
// compressed bytes are read through the member's reader, the first piece
// of them most often with its local header; the script inflates what it is
// given, and keeps what it inflated of the member until the next one
// starts. When a piece gives too few bytes, a piece twice as long is
// inflated again from the start, so that no more of a member is read than
// a few times what its first bytes need.
#include "format/inflate.h"

#include <algorithm>
#include <new>
#include <vector>

#include "web/bridge.h"

struct inflation {
	int id;  // the script's
	byte_reader read;
	long long start;  // where the compressed bytes are
	uint64_t compressed;  // how many there are
	std::vector<unsigned char> input;  // those read so far
};

static void end_inflation(inflation *stream)
{
	page_end_inflation(stream->id);
	delete stream;
}

inflation_owner make_inflation()
{
	inflation *stream = new (std::nothrow) inflation{};
	if (stream == nullptr)
		return { nullptr, end_inflation };
	stream->id = page_start_inflation();
	return { stream, end_inflation };
}

void start_member(inflation *stream, const byte_reader &read, long long offset, uint64_t compressed,
    const unsigned char *prefetched, std::size_t prefetched_size)
{
	page_end_inflation(stream->id);  // what it kept of the member before
	stream->read = read;
	stream->start = offset;
	stream->compressed = compressed;
	const std::size_t n = static_cast<std::size_t>(
	    std::min<uint64_t>(prefetched_size, compressed));
	stream->input.assign(prefetched, prefetched + n);
}

// Reads more of the compressed bytes: as many again as are in, at least
// 16 KiB. 0 when it read them; READ_FAILED when reading failed,
// READ_CORRUPT when they end early.
static long long read_more(inflation *stream)
{
	static constexpr std::size_t LEAST = 16 * 1024;
	const std::size_t have = stream->input.size();
	const std::size_t want = static_cast<std::size_t>(
	    std::min<uint64_t>(stream->compressed - have, std::max(have, LEAST)));
	stream->input.resize(have + want);
	const long long n = stream->read(stream->input.data() + have, want,
	    stream->start + static_cast<long long>(have));
	if (n != static_cast<long long>(want)) {
		stream->input.resize(have);
		return n == READ_FAILED ? READ_FAILED : READ_CORRUPT;
	}
	return 0;
}

long long read_inflated(inflation *stream, void *buffer, std::size_t length, long long offset)
{
	for (;;) {
		const bool whole = stream->input.size() == stream->compressed;
		const double n = page_inflate(stream->id, stream->input.data(),
		    static_cast<double>(stream->input.size()), whole, buffer,
		    static_cast<double>(length), static_cast<double>(offset));
		if (n >= 0)
			return static_cast<long long>(n);
		if (n == -1 || whole)
			return READ_CORRUPT;
		if (const long long more = read_more(stream); more < 0)
			return more;
	}
}
