#include "format/zip_data.h"

#include <algorithm>

#include "base/system_message.h"
#include "format/byte_order.h"
#include "format/mdl_header.h"

// A member's data is read and inflated this much at a time.
static constexpr std::size_t PIECE = 64 * 1024;

bool read_zip_data(const byte_reader &read, const zip_change &c, inflation *stream,
    const std::function<bool(unsigned char *bytes, std::size_t size, uint64_t at)> &each,
    std::vector<unsigned char> *piece, std::string *why)
{
	piece->resize(PIECE);
	const bool deflated = c.method == ZIP_DEFLATED;
	if (!deflated && c.compressed != c.uncompressed) {
		*why = "its data is another size than the directory says";
		return false;
	}
	if (deflated)
		start_member(stream, read, static_cast<long long>(c.data_offset), c.compressed,
		    nullptr, 0);
	for (uint64_t at = 0;;) {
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
		if (at + static_cast<uint64_t>(n) > c.uncompressed) {
			*why = "its data inflates to more bytes than the directory says";
			return false;
		}
		if (!each(piece->data(), static_cast<std::size_t>(n), at))
			return true;
		at += static_cast<uint64_t>(n);
	}
}

void put_word(unsigned char *bytes, std::size_t size, uint64_t at, uint64_t offset, uint32_t value)
{
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, value);
	for (std::size_t i = 0; i < FLAGS_FIELD_SIZE; i++) {
		const uint64_t byte = offset + i;
		if (byte >= at && byte < at + size)
			bytes[byte - at] = field[i];
	}
}

void put_flags_field(unsigned char *bytes, std::size_t size, uint64_t at, uint32_t flags)
{
	put_word(bytes, size, at, FLAG_OFFSET, flags);
}
