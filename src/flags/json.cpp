#include "flags/json.h"

#include <cstdio>

// The length of the valid UTF-8 sequence that starts `bytes`, or 0.
static std::size_t utf8_length(std::string_view bytes)
{
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
	const auto follows = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
		return i < bytes.size() && byte(i) >= low && byte(i) <= high;
	};
	const unsigned first = byte(0);
	if (first < 0x80)
		return 1;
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

std::string json_string(std::string_view bytes)
{
	std::string text = "\"";
	while (!bytes.empty()) {
		const unsigned char c = static_cast<unsigned char>(bytes[0]);
		std::size_t length = utf8_length(bytes);
		char escaped[8];
		if (c == '"' || c == '\\') {
			text += '\\';
			text += static_cast<char>(c);
		} else if (c == '\n') {
			text += "\\n";
		} else if (c == '\t') {
			text += "\\t";
		} else if (c == '\r') {
			text += "\\r";
		} else if (c < 0x20 || length == 0) {
			snprintf(escaped, sizeof escaped, "\\u%04x", c);
			text += escaped;
		} else {
			text.append(bytes.substr(0, length));
		}
		bytes.remove_prefix(length == 0 ? 1 : length);
	}
	return text + "\"";
}
