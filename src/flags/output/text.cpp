/*
 * Turns raw names, flag words, effect bits and engine sets into the pieces of a printed line or a
 * JSON object. The functions append to the caller's string and clear nothing, so a row is built by
 * calling them in turn on one buffer. A name takes one of three forms by where it goes: escaped
 * for a script, masked for a terminal, or JSON with base64 beside it.
 */
#include "flags/output/text.h"

#include <array>
#include <bit>

#include "base/platform.h"
#include "format/escape.h"
#include "format/json.h"
#include "format/utf8.h"

void append_escaped(std::string *out, std::string_view name)
{
	static const char HEX[] = "0123456789abcdef";
	// Which bytes go in as they are, a table made once.
	static const auto PLAIN = [] {
		std::array<bool, 256> plain{};
		// The table starts out false, so bytes below 0x20 stay out of it; 0x80 and above count as
		// plain, which keeps UTF-8 names readable.
		for (int byte = 0x20; byte < 256; byte++)
			plain[byte] = byte != 0x7F && (byte != '\\' || FOLDER_SEPARATOR == '\\');
		return plain;
	}();
	append_escaped_runs(
	    out, name, [](unsigned char byte) { return PLAIN[byte]; },
	    [](std::string *to, std::string_view rest) {
		    const unsigned char byte = static_cast<unsigned char>(rest[0]);
		    if (byte == '\\') {
			    *to += "\\\\";
		    } else if (byte == '\t') {
			    *to += "\\t";
		    } else if (byte == '\n') {
			    *to += "\\n";
		    } else {
			    const char escape[4] = { '\\', 'x', HEX[byte >> 4], HEX[byte & 0xF] };
			    to->append(escape, sizeof escape);
		    }
		    return std::size_t{ 1 };
	    });
}

void append_for_terminal(std::string *out, std::string_view text)
{
	while (!text.empty()) {
		const unsigned char byte = static_cast<unsigned char>(text[0]);
		const std::size_t length = utf8_length(text);
		// U+0080 to U+009F take two bytes in UTF-8, so only a length of 2 needs decoding. At a
		// length of 0 one byte is consumed, so the loop still moves on.
		const bool control = byte < 0x20 || byte == 0x7F ||
		    (length == 0 && byte >= 0x80 && byte <= 0x9F) ||
		    (length == 2 && utf8_character(text, 2) <= 0x9F);
		if (control)
			*out += '?';
		else
			out->append(text.substr(0, length == 0 ? 1 : length));
		text.remove_prefix(length == 0 ? 1 : length);
	}
}

void append_effects(std::string *out, uint32_t bits, game names, bool json)
{
	if (bits == 0 && !json)
		*out += '-';
	for (bool first = true; bits != 0; first = false) {
		const int bit = std::countr_zero(bits);
		// Clears the lowest bit set: 0x28 gives bit 3, then bit 5, and then the loop ends.
		bits &= bits - 1;
		if (!first)
			*out += ',';
		const char *name = bit_name(names, bit);
		if (json)
			append_json_string(out, name);
		else
			*out += name;
	}
}

void append_flags(std::string *out, uint32_t flags)
{
	static const char HEX[] = "0123456789abcdef";
	char text[10] = { '0', 'x' };
	// The top four bits come first: 0x4008 gives 0x00004008.
	for (int i = 0; i < 8; i++)
		text[2 + i] = HEX[flags >> (28 - 4 * i) & 0xF];
	out->append(text, sizeof text);
}

void append_engines(std::string *out, engine_set engines, const char *joint, bool json)
{
	bool first = true;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		if (!(engines & 1u << i))
			continue;
		*out += first ? "" : joint;
		first = false;
		if (json)
			append_json_string(out, engine_name(static_cast<engine>(i)));
		else
			*out += engine_name(static_cast<engine>(i));
	}
}

void append_json_name(std::string *out, const char *key, std::string_view name)
{
	*out += '"';
	*out += key;
	*out += "\":";
	append_json_string(out, name);
	if (!is_utf8(name)) {
		*out += ",\"";
		*out += key;
		*out += "_bytes\":\"";
		append_base64(out, name);
		*out += '"';
	}
}
