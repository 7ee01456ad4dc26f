#include "flags/explain/explain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/facts/studio_flags.h"
#include "flags/notes/words.h"
#include "format/json.h"
#include "format/mdl_header.h"

namespace {

// The columns of the table's engines: the QuakeSpasm family, which read
// every bit alike, in QuakeSpasm's, then every other engine.
std::vector<engine> engine_columns()
{
	std::vector<engine> columns = { engine::QUAKESPASM };
	for (int i = 0; i < QUAKE_ENGINE_COUNT; i++)
		if (!has(QUAKESPASM_FAMILY, static_cast<engine>(i)))
			columns.push_back(static_cast<engine>(i));
	return columns;
}

// The engines of the QuakeSpasm family, by their own names: "QuakeSpasm,
// ironwail, vkQuake and QuakeSpasm-Spiked".
std::string family_names()
{
	return titles(QUAKESPASM_FAMILY);
}

std::string name_in(game g, int bit)
{
	const char *name = effect_name(g, bit);
	return name != nullptr ? name : "-";
}

std::string json_table()
{
	std::string text;
	for (int bit = 0; bit < 32; bit++) {
		text += "{\"bit\":" + std::to_string(bit);
		for (game g : { game::QUAKE, game::HEXEN2 }) {
			text += g == game::QUAKE ? ",\"quake\":" : ",\"hexen2\":";
			const char *name = effect_name(g, bit);
			if (name != nullptr)
				append_json_string(&text, name);
			else
				text += "null";
		}
		text += ",\"engines\":{";
		for (int i = 0; i < QUAKE_ENGINE_COUNT; i++) {
			const engine e = static_cast<engine>(i);
			text += i == 0 ? "" : ",";
			append_json_string(&text, engine_name(e));
			text += ':';
			append_json_string(&text, engine_reading(e, bit));
		}
		text += "}}\n";
	}
	return text;
}

// The table of the studio words: each bit a row tells of, of both words,
// its name and what the engines do with it, as aligned lines under a line
// of headings, or as JSON Lines.
std::string studio_explanation(bool json)
{
	std::string text = json ? "" : "word     bit  name              what it does, and where\n";
	for (const studio_bit &b : studio_bits()) {
		const char *word = b.word == studio_word::MODEL ? "model" : "texture";
		const char *name = bit_name(b.word == studio_word::MODEL ? game::HALF_LIFE :
									   game::HALF_LIFE_TEXTURE,
		    b.bit);
		const std::string does = b.note != nullptr ?
		    b.note :
		    std::string(engine_title(engine::XASH3D)) + " alone " + b.xash3d_alone;
		if (json) {
			text += "{\"word\":";
			append_json_string(&text, word);
			text += ",\"bit\":" + std::to_string(b.bit) + ",\"name\":";
			append_json_string(&text, name);
			text += ",\"alias\":";
			if (b.alias != nullptr)
				append_json_string(&text, b.alias);
			else
				text += "null";
			text += ",\"does\":";
			append_json_string(&text, does);
			text += "}\n";
			continue;
		}
		char line[64];
		snprintf(line, sizeof line, "%-7s  %3d  %-16s  ", word, b.bit, name);
		text += line;
		text += does;
		if (b.alias != nullptr)
			text += std::string("; also named ") + b.alias;
		text += '\n';
	}
	return text;
}

// The formats of models: those whose header carries the flags field, with
// its offset, then those of none, under a line of headings, a line an
// identifier (its versions together); or as JSON Lines, a line a version.
std::string formats_explanation(bool json)
{
	std::string text = json ?
	    "" :
	    "\nThe formats of models, and where their header holds the flags field:\n"
	    "identifier       version  offset  what it is\n";
	const auto add = [&](const char *identifier, const char *format, const std::string &version,
			     const std::string &offset, const char *title) {
		if (!json) {
			char line[128];
			snprintf(line, sizeof line, "%-15s  %-7s  %6s  %s%s\n", identifier,
			    version.c_str(), offset.c_str(), title,
			    offset == "-" ? ": no flags field" : "");
			text += line;
			return;
		}
		text += "{\"format\":";
		append_json_string(&text, format);
		text += ",\"version\":" + (version == "any" ? "null" : version) +
		    ",\"offset\":" + (offset == "-" ? "null" : offset) + ",\"title\":";
		append_json_string(&text, title);
		text += "}\n";
	};
	std::span<const model_format> formats = model_formats();
	for (std::size_t i = 0; i < formats.size(); i++) {
		const model_format &f = formats[i];
		const bool again = i > 0 && strcmp(formats[i - 1].identifier, f.identifier) == 0;
		if (!json && !again)
			add(f.identifier, f.identifier, versions_of(f.identifier),
			    std::to_string(f.flags_offset), f.title);
		else if (json)
			add(f.identifier, f.identifier, std::to_string(f.version),
			    std::to_string(f.flags_offset), f.title);
	}
	for (const flagless_format &f : flagless_formats())
		add(f.magic, f.name, f.version < 0 ? "any" : std::to_string(f.version), "-",
		    f.title);
	return text;
}

}  // namespace

std::string explanation(bool json)
{
	if (json)
		return json_table() + studio_explanation(true) + formats_explanation(true);
	std::vector<std::vector<std::string>> rows = { { "bit", "Quake", "Hexen II" } };
	const std::vector<engine> columns = engine_columns();
	for (engine e : columns)
		rows[0].push_back(e == engine::QUAKESPASM ? "QuakeSpasm family" : engine_title(e));
	for (int bit = 0; bit < 32; bit++) {
		std::vector<std::string> row = { std::to_string(bit), name_in(game::QUAKE, bit),
			name_in(game::HEXEN2, bit) };
		for (engine e : columns)
			row.push_back(engine_reading(e, bit));
		rows.push_back(row);
	}
	std::vector<std::size_t> widths(rows[0].size(), 0);
	for (const auto &row : rows)
		for (std::size_t i = 0; i < row.size(); i++)
			widths[i] = std::max(widths[i], row[i].size());
	std::string text;
	for (const auto &row : rows) {
		std::string line;
		for (std::size_t i = 0; i < row.size(); i++) {
			// The bit's number to the right, the rest to the left.
			const std::string pad(widths[i] - row[i].size(), ' ');
			line += i == 0 ? pad + row[i] : "  " + row[i] + pad;
		}
		while (!line.empty() && line.back() == ' ')
			line.pop_back();
		text += line + "\n";
	}
	text += "The QuakeSpasm family: " + family_names() + ".\n";
	text += "\nHalf-Life's studio models, the model's flags and each texture's:\n";
	return text + studio_explanation(false) + "Any other bit N is named bitN.\n" +
	    formats_explanation(false);
}
