/*
 * Reads one member's data in pieces of at most 64 KiB, so memory use does not grow with the
 * member. read_new_data runs on read_zip_data: its callback sums each piece, has put_words patch
 * it in place, sums it again and hands it on. The caller owns the piece buffer and the inflation
 * state.
 */
#include "format/zip_data.h"

#include <algorithm>

#include "base/system_message.h"
#include "format/byte_order.h"
#include "format/crc32.h"
#include "format/mdl_header.h"

// A member's data is read and inflated this much at a time.
static constexpr std::size_t PIECE = 64 * 1024;

bool read_zip_data(const byte_reader &read, const zip_change &c, inflation *stream,
    const std::function<bool(unsigned char *bytes, std::size_t size, uint64_t at)> &each,
    std::vector<unsigned char> *piece, std::string *why)
{
	piece->resize(PIECE);
	const bool deflated = c.method == ZIP_DEFLATED;
	// The loop below bounds stored reads by the uncompressed size alone, so the two sizes must
	// match.
	if (!deflated && c.compressed != c.uncompressed) {
		*why = "its data is another size than the directory says";
		return false;
	}
	if (deflated)
		start_member(stream, read, static_cast<long long>(c.data_offset), c.compressed,
		    nullptr, 0);
	for (uint64_t at = 0;;) {
		// A stored member of 100000 bytes is asked for as 65536, 34464, then 0 bytes. A deflated
		// one is asked for a full piece even at its end, which brings surplus output to light.
		const long long n = deflated ?
		    read_inflated(stream, piece->data(), PIECE, static_cast<long long>(at)) :
		    read(piece->data(),
			static_cast<std::size_t>(std::min<uint64_t>(PIECE, c.uncompressed - at)),
			static_cast<long long>(c.data_offset + at));
		if (n < 0) {
			*why = n == READ_FAILED ? system_message() : CORRUPT_DEFLATED;
			return false;
		}
		if (n == 0 && at < c.uncompressed) {
			*why = deflated ?
			    "its data inflates to fewer bytes than the directory says" :
			    "its data runs past the end of the archive";
			return false;
		}
		if (n == 0)
			return true;
		// Tested before `each` runs, so it gets no byte past the stated size.
		if (at + static_cast<uint64_t>(n) > c.uncompressed) {
			*why = "its data inflates to more bytes than the directory says";
			return false;
		}
		// Stopping early counts as success, and the rest stays unchecked.
		if (!each(piece->data(), static_cast<std::size_t>(n), at))
			return true;
		at += static_cast<uint64_t>(n);
	}
}

void put_words(unsigned char *bytes, std::size_t size, uint64_t at,
    const std::vector<word_write> &writes)
{
	for (const word_write &w : writes) {
		unsigned char field[FLAGS_FIELD_SIZE];
		put_little_endian_32(field, w.value);
		for (std::size_t i = 0; i < FLAGS_FIELD_SIZE; i++) {
			// Placed byte by byte, since a word may straddle pieces: one at offset 65534 puts two
			// bytes at the end of the first piece and two at the start of the second.
			const uint64_t byte = static_cast<uint64_t>(w.offset) + i;
			if (byte >= at && byte < at + size)
				bytes[byte - at] = field[i];
		}
	}
}

bool read_new_data(const byte_reader &read, const zip_change &c,
    const std::vector<word_write> &writes, inflation *stream,
    const std::function<bool(const unsigned char *bytes, std::size_t size)> &each,
    uint32_t *old_crc, uint32_t *crc, std::vector<unsigned char> *piece, std::string *why)
{
	*old_crc = 0;
	*crc = 0;
	// Remembers a refusal by `each`, which read_zip_data reports as true.
	bool taken = true;
	const bool got = read_zip_data(
	    read, c, stream,
	    [&](unsigned char *bytes, std::size_t size, uint64_t at) {
		    *old_crc = crc32_of(*old_crc, bytes, size);
		    put_words(bytes, size, at, writes);
		    *crc = crc32_of(*crc, bytes, size);
		    taken = each(bytes, size);
		    return taken;
	    },
	    piece, why);
	return got && taken;
}
