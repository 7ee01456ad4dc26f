/*
 * Encodes arbitrary bytes as text, as a JSON string or in base64, each appended to what the
 * caller's string already holds.
 */
#include "format/json.h"

#include "format/utf8.h"

void append_json_string(std::string *out, std::string_view bytes)
{
	static const char HEX[] = "0123456789abcdef";
	*out += '"';
	while (!bytes.empty()) {
		// A run of printable ASCII but the quote and the backslash goes in at
		// once.
		std::size_t run = 0;
		// Bytes from 0x80 up fail one of these two tests whether char is signed or not.
		while (run < bytes.size() && bytes[run] >= 0x20 && bytes[run] < 0x7F &&
		    bytes[run] != '"' && bytes[run] != '\\')
			run++;
		out->append(bytes.data(), run);
		bytes.remove_prefix(run);
		if (bytes.empty())
			break;
		const unsigned char c = static_cast<unsigned char>(bytes[0]);
		const std::size_t length = utf8_length(bytes);
		if (c == '"' || c == '\\') {
			*out += '\\';
			*out += static_cast<char>(c);
		} else if (c == '\n') {
			*out += "\\n";
		} else if (c == '\t') {
			*out += "\\t";
		} else if (c == '\r') {
			*out += "\\r";
		} else if (c < 0x20 || length == 0) {
			*out += "\\u00";
			*out += HEX[c >> 4];
			*out += HEX[c & 0xF];
		} else {
			out->append(bytes.substr(0, length));
		}
		// A byte that is not valid UTF-8 is passed alone, so that decoding starts again at the
		// very next one.
		bytes.remove_prefix(length == 0 ? 1 : length);
	}
	*out += '"';
}

std::string json_string(std::string_view bytes)
{
	std::string text;
	append_json_string(&text, bytes);
	return text;
}

void append_base64(std::string *out, std::string_view bytes)
{
	static const char DIGITS[] =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	for (std::size_t i = 0; i < bytes.size(); i += 3) {
		const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
		uint32_t group = 0;
		for (std::size_t j = 0; j < 3; j++)
			group = group << 8 |
			    (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
		// n bytes give n + 1 digits, and padding fills the rest: the single byte 0x4D makes the
		// group 0x4D0000, whose digits 19 and 16 give "TQ==".
		for (std::size_t j = 0; j < 4; j++)
			*out += j <= n ? DIGITS[group >> (18 - 6 * j) & 0x3F] : '=';
	}
}
