/*
 * Builds JSON strings and base64 text by appending to the caller's string, so what it already
 * holds stays. The callback for what is not plain writes one character and returns how many bytes
 * of input it stands for.
 */
#include "format/json.h"

#include "format/escape.h"
#include "format/utf8.h"

void append_json_string(std::string *out, std::string_view bytes)
{
	static const char HEX[] = "0123456789abcdef";
	*out += '"';
	// Printable ASCII but the quote and the backslash goes in as it is.
	const auto plain = [](unsigned char c) {
		return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
	};
	append_escaped_runs(out, bytes, plain, [](std::string *to, std::string_view rest) {
		const unsigned char c = static_cast<unsigned char>(rest[0]);
		const std::size_t length = utf8_length(rest);
		if (c == '"' || c == '\\') {
			*to += '\\';
			*to += static_cast<char>(c);
		} else if (c == '\n') {
			*to += "\\n";
		} else if (c == '\t') {
			*to += "\\t";
		} else if (c == '\r') {
			*to += "\\r";
		} else if (c < 0x20 || length == 0) {
			*to += "\\u00";
			*to += HEX[c >> 4];
			*to += HEX[c & 0xF];
		} else {
			to->append(rest.substr(0, length));
		}
		// A byte that starts no valid sequence counts as one, since 0 would say that nothing was
		// used.
		return length == 0 ? std::size_t{ 1 } : length;
	});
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
		// A last group of n bytes gives n + 1 digits, then padding: the single byte M (0x4D) makes
		// 0x4D0000, digits 19 and 16, so TQ==.
		for (std::size_t j = 0; j < 4; j++)
			*out += j <= n ? DIGITS[group >> (18 - 6 * j) & 0x3F] : '=';
	}
}
