#include "format/mdl_header.h"

#include <cstring>

#include "format/byte_order.h"

// The models there are: Quake's, whose format Hexen II kept for its own
// first models, and those of Hexen II's mission pack.
static const model_format FORMATS[] = {
	{ "IDPO", 6, false },
	{ "RAPO", 50, true },
};

header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header)
{
	for (const model_format &format : FORMATS) {
		if (size < 4 || memcmp(bytes, format.identifier, 4) != 0)
			continue;
		if (size < MDL_HEADER_SIZE)
			return header_problem::TOO_SHORT;
		memcpy(header->format, format.identifier, sizeof header->format);
		header->version = static_cast<int32_t>(little_endian_32(bytes + 4));
		header->flags = little_endian_32(bytes + FLAG_OFFSET);
		header->known = header->version == format.version ? &format : nullptr;
		return header->known != nullptr ? header_problem::NONE :
						  header_problem::WRONG_VERSION;
	}
	return size < 4 ? header_problem::TOO_SHORT : header_problem::NOT_A_MODEL;
}
