/*
 * Computes a CRC-32 a byte at a time from a table of 256 remainders built on the first call.
 */
#include "format/crc32.h"

#include <array>

uint32_t crc32_of(uint32_t crc, const void *bytes, std::size_t size)
{
	// The remainder of each byte, made once.
	static const auto TABLE = [] {
		std::array<uint32_t, 256> table;
		for (uint32_t n = 0; n < 256; n++) {
			uint32_t c = n;
			for (int k = 0; k < 8; k++)
				c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
			table[n] = c;
		}
		return table;
	}();
	const unsigned char *at = static_cast<const unsigned char *>(bytes);
	// Undoes the inversion of an earlier return, so that its result can be carried on.
	crc = ~crc;
	for (std::size_t i = 0; i < size; i++)
		crc = TABLE[(crc ^ at[i]) & 0xFF] ^ (crc >> 8);
	return ~crc;
}
