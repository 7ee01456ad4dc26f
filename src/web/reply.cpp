/*
 * Builds the JSON text of replies and turns palette indices into coloured pixels. The append
 * functions only add to the end of the caller's string, so the caller starts it and closes its
 * brackets. The pixel function instead overwrites its output.
 */
#include "web/reply.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "flags/output/rows.h"
#include "format/json.h"
#include "generated/palette.h"

void append_number(std::string *out, long long value)
{
	// The longest value, -9223372036854775808, takes 20 characters, so it fits; to_chars writes no
	// terminator, hence the append up to its end pointer.
	char text[24];
	out->append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void append_float(std::string *out, float value)
{
	char text[32];
	// Nine significant digits bring a finite float back exactly when parsed.
	const int n = snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
	out->append(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

long long address_of(const void *at)
{
	return static_cast<long long>(reinterpret_cast<uintptr_t>(at));
}

void append_string_field(std::string *out, const char *key, std::string_view value, bool first)
{
	*out += first ? "\"" : ",\"";
	*out += key;
	*out += "\":";
	append_json_string(out, value);
}

void append_problem(std::string *out, const problem &found)
{
	const std::string_view member = found.member;
	*out += "{\"file\":";
	append_json_string(out, found.file);
	*out += ",\"member\":";
	if (found.in_archive)
		append_json_string(out, found.member);
	else
		*out += "null";
	*out += ",\"name\":";
	append_json_string(out, shown_name(found.file, found.in_archive ? &member : nullptr));
	*out += ",\"what\":";
	append_json_string(out, found.what);
	*out += ",\"system\":";
	if (found.system.empty())
		*out += "null";
	else
		append_json_string(out, found.system);
	*out += '}';
}

void colour_pixels(const unsigned char *indices, std::size_t count,
    const std::vector<int> &see_through, const std::vector<int> &glowing,
    std::vector<unsigned char> *rgba)
{
	unsigned char alpha[256];
	std::fill(std::begin(alpha), std::end(alpha), ALPHA_LIT);
	for (int index : glowing)
		alpha[index] = ALPHA_GLOWING;
	// Runs after the glowing loop so that an index in both lists ends as ALPHA_CUT; each index
	// must lie in 0 to 255.
	for (int index : see_through)
		alpha[index] = ALPHA_CUT;
	rgba->resize(4 * count);
	unsigned char *out = rgba->data();
	for (std::size_t i = 0; i < count; i++, out += 4) {
		const unsigned char index = indices[i];
		// Three bytes a colour: index 255 reads bytes 765 to 767.
		out[0] = PALETTE[3 * index];
		out[1] = PALETTE[3 * index + 1];
		out[2] = PALETTE[3 * index + 2];
		out[3] = alpha[index];
	}
}
