/*
 * Tells from the first bytes of a PNG, DDS or TGA image whether it has alpha, trying the two
 * magics before the name.
 */
#include "format/image.h"

#include <cstring>
#include <string_view>

#include "format/byte_order.h"
#include "format/names.h"

bool image_has_alpha(const unsigned char *bytes, std::size_t size, const char *name)
{
	static const unsigned char PNG[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	if (size >= 26 && memcmp(bytes, PNG, sizeof PNG) == 0)
		return bytes[25] == 4 || bytes[25] == 6;
	// 88 bytes are needed because the four-character code fills 84 to 87.
	if (size >= 88 && memcmp(bytes, "DDS ", 4) == 0)
		return (little_endian_32(bytes + 80) & 1) != 0 ||
		    memcmp(bytes + 84, "DXT3", 4) == 0 || memcmp(bytes + 84, "DXT5", 4) == 0;
	// A TGA has no magic: it is told by its name.
	if (size >= 18 && ends_with_ignoring_case(name, ".tga"))
		return bytes[16] == 32 || (bytes[17] & 0x0F) != 0;
	return false;
}
