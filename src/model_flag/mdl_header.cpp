/*
 * Matches a buffer against two model formats and decodes its version and flags, whatever the
 * host's byte order.
 */
#include "model_flag/mdl_header.h"

#include <cstring>

uint32_t little_endian_32(const unsigned char *bytes)
{
	// Without the casts, a top byte of 0x80 or more would shift into int's sign bit.
	return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
	    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header)
{
	static const struct {
		const char *identifier;
		int32_t version;
	} FORMATS[] = { { "IDPO", 6 }, { "RAPO", 50 } };

	for (const auto &format : FORMATS) {
		if (size < 4 || memcmp(bytes, format.identifier, 4) != 0)
			continue;
		if (size < MDL_HEADER_SIZE)
			return header_problem::TOO_SHORT;
		// Five bytes take in the terminating zero.
		memcpy(header->format, format.identifier, 5);
		header->version = static_cast<int32_t>(little_endian_32(bytes + 4));
		header->flags = little_endian_32(bytes + FLAG_OFFSET);
		// The header is filled even on WRONG_VERSION: "IDPO" with version 7 leaves 7 there.
		return header->version == format.version ? header_problem::NONE :
		    header_problem::WRONG_VERSION;
	}
	return size < 4 ? header_problem::TOO_SHORT : header_problem::NOT_A_MODEL;
}
