/*
 * Builds a quoted JSON string by consuming the input one character at a time; a length of 0 marks
 * a byte to escape alone.
 */
#include "flags/json.h"

#include <cstdio>

#include "format/utf8.h"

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
