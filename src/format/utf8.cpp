/*
 * Tells from the first byte how long a sequence must be and which second bytes it allows, so that
 * invalid forms are refused without being decoded. is_utf8 steps through a text by these lengths,
 * while utf8_character decodes one sequence and relies on a length already found.
 */
#include "format/utf8.h"

std::size_t utf8_length(std::string_view bytes)
{
	if (bytes.empty())
		return 0;
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
	const auto follows = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
		return i < bytes.size() && byte(i) >= low && byte(i) <= high;
	};
	const unsigned first = byte(0);
	if (first < 0x80)
		return 1;
	// 0xC0 and 0xC1 are left out, as they could start only overlong forms of ASCII.
	if (first >= 0xC2 && first <= 0xDF)
		return follows(1) ? 2 : 0;
	if (first >= 0xE0 && first <= 0xEF) {
		// No overlong form, and no UTF-16 surrogate.
		const unsigned low = first == 0xE0 ? 0xA0 : 0x80,
			       high = first == 0xED ? 0x9F : 0xBF;
		return follows(1, low, high) && follows(2) ? 3 : 0;
	}
	if (first >= 0xF0 && first <= 0xF4) {
		// No overlong form, nothing above U+10FFFF.
		const unsigned low = first == 0xF0 ? 0x90 : 0x80,
			       high = first == 0xF4 ? 0x8F : 0xBF;
		return follows(1, low, high) && follows(2) && follows(3) ? 4 : 0;
	}
	return 0;
}

uint32_t utf8_character(std::string_view bytes, std::size_t length)
{
	// Indexed by the length, 1 to 4. For E2 82 AC the lead gives 2, and six bits from each of the
	// others make 0x20AC.
	static const unsigned char LEAD_BITS[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
	uint32_t c = static_cast<unsigned char>(bytes[0]) & LEAD_BITS[length];
	for (std::size_t i = 1; i < length; i++)
		c = c << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
	return c;
}

bool is_utf8(std::string_view bytes)
{
	while (!bytes.empty()) {
		// ASCII, the most of names, a byte at a time without a call.
		std::size_t ascii = 0;
		while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
			ascii++;
		bytes.remove_prefix(ascii);
		if (bytes.empty())
			break;
		const std::size_t length = utf8_length(bytes);
		if (length == 0)
			return false;
		bytes.remove_prefix(length);
	}
	return true;
}
