#include "flags/output/slots.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/platform.h"
#include "base/print.h"
#include "base/system_message.h"
#include "flags/output/columns.h"
#include "flags/output/rows.h"
#include "flags/output/text.h"
#include "format/json.h"

namespace {

constexpr std::size_t WRITE_SIZE = 16 * 1024;

// Whether two engines' answers show alike.
bool alike(const engine_answer &a, const engine_answer &b)
{
	return a.copy == b.copy && a.flags_known == b.flags_known && a.flags == b.flags &&
	    a.replacement == b.replacement && a.skins == b.skins && a.refused == b.refused;
}

// The engines of an answer, grouped: `*groups` of them, each engine's
// group in `group` (by the engine's index), the group of those that agree
// with the most others 0, then each other engine's alone.
void grouped(const slot_answer &answer, std::size_t *group, std::size_t *groups)
{
	// Each engine's answer by the first engine of the same.
	std::size_t first[ENGINE_COUNT], count[ENGINE_COUNT] = {};
	const std::size_t n = answer.engines.size();
	for (std::size_t i = 0; i < n; i++) {
		first[i] = i;
		for (std::size_t j = 0; j < i; j++)
			if (first[j] == j && alike(answer.engines[i], answer.engines[j])) {
				first[i] = j;
				break;
			}
		count[first[i]]++;
	}
	std::size_t best = 0;
	for (std::size_t i = 0; i < n; i++)
		best = count[i] > count[best] ? i : best;
	*groups = 1;
	for (std::size_t i = 0; i < n; i++)
		group[i] = first[i] == best ? 0 : (*groups)++;
}

// What a file's name is made into for a line, or for JSON.
using file_text_maker = void (*)(std::string *out, const quake_tree &tree, int file,
    const std::string &root, piece_append append);

void shown_text(std::string *out, const quake_tree &tree, int file, const std::string &root,
    piece_append append)
{
	append_shown_path(out, tree, file, root, FOLDER_SEPARATOR, append);
}

// A file as JSON, but for its closing brace: {"file":PATH,"member":NAME
// or null.
void json_text(std::string *out, const quake_tree &tree, int file, const std::string &root,
    piece_append)
{
	const tree_file &f = tree.files[file];
	const bool member = f.archive >= 0 && tree.archives[f.archive].kind != archive_kind::FOLDER;
	*out += '{';
	append_json_name(out, "file", path_of(tree, file, root, FOLDER_SEPARATOR));
	*out += ',';
	if (member)
		append_json_name(out, "member", f.name);
	else
		*out += "\"member\":null";
}

// The texts of a slot's files, each made once, into strings kept from one
// slot to the next.
struct file_texts {
	const slot_printer &printer;
	const quake_tree &tree;
	piece_append append;
	file_text_maker make;
	std::vector<std::pair<int, std::string>> &made;
	std::size_t used = 0;

	const std::string &of(int file)
	{
		for (std::size_t i = 0; i < used; i++)
			if (made[i].first == file)
				return made[i].second;
		if (used == made.size())
			made.emplace_back();
		made[used].first = file;
		made[used].second.clear();
		make(&made[used].second, tree, file, printer.root, append);
		return made[used++].second;
	}
};
using shown_names = file_texts;

void append_number(std::string *out, uint64_t n)
{
	char text[24];
	out->append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

void append_json_slot(std::string *out, slot_printer *printer, const quake_tree &tree,
    const slot_answer &answer, const std::vector<check_note> *notes)
{
	file_texts json{ *printer, tree, nullptr, json_text, printer->names_made };
	*out += '{';
	append_json_name(out, "slot", answer.name);
	*out += ",\"loads\":{";
	for (std::size_t i = 0; i < answer.engines.size(); i++) {
		const engine_answer &a = answer.engines[i];
		if (i > 0)
			*out += ',';
		append_json_string(out, engine_name(a.who));
		*out += ':';
		if (a.copy < 0 && a.replacement < 0) {
			*out += "null";
			continue;
		}
		if (a.copy >= 0) {
			*out += json.of(a.copy);
		} else {
			*out += "{\"file\":null,\"member\":null";
		}
		*out += ",\"flags\":";
		if (a.flags_known)
			append_number(out, a.flags);
		else
			*out += "null";
		*out += ",\"replacement\":";
		if (a.replacement >= 0)
			(*out += json.of(a.replacement)) += '}';
		else
			*out += "null";
		*out += ",\"skins\":[";
		for (std::size_t k = 0; k < a.skins.size(); k++) {
			if (k > 0)
				*out += ',';
			(*out += json.of(a.skins[k])) += '}';
		}
		*out += "]}";
	}
	*out += "},\"copies\":[";
	for (std::size_t k = 0; k < answer.copies.size(); k++) {
		if (k > 0)
			*out += ',';
		(*out += json.of(answer.copies[k])) += '}';
	}
	*out += ']';
	if (notes != nullptr) {
		*out += ",\"notes\":";
		append_json_notes(out, *notes);
	}
	*out += "}\n";
}

// The columns of the line of the engines of group `line`: the slot (as
// `slot` shows it), the engines, the copy, the flags, their effects, the
// replacement, the skins; each as it is shown, "-" for none, appended to
// its column of `columns`, or, where `out` is given, to it with tabs
// between.
void line_of(const slot_printer &printer, const quake_tree &tree,
    const std::vector<engine_search> &searches, const slot_answer &answer, const std::size_t *group,
    std::size_t line, const std::string &slot, shown_names *names, std::string *out,
    std::string *columns)
{
	const auto field = [&](std::size_t c) -> std::string & {
		if (out == nullptr)
			return columns[c];
		if (c > 0)
			*out += '\t';
		return *out;
	};
	std::size_t lead = 0;
	while (group[lead] != line)
		lead++;
	const engine_answer &a = answer.engines[lead];
	field(0) += slot;
	// The engines' names, measured once.
	static const auto NAMES = [] {
		std::array<std::string_view, ENGINE_COUNT> names;
		for (int e = 0; e < ENGINE_COUNT; e++)
			names[static_cast<std::size_t>(e)] = engine_name(static_cast<engine>(e));
		return names;
	}();
	std::string &engines = field(1);
	for (std::size_t i = lead; i < answer.engines.size(); i++)
		if (group[i] == line) {
			if (i != lead)
				engines += ',';
			engines += NAMES[static_cast<std::size_t>(answer.engines[i].who)];
		}
	field(2) += a.copy >= 0 ? names->of(a.copy) : "-";
	if (a.flags_known) {
		append_flags(&field(3), a.flags);
		append_effects(&field(4), a.flags, names_of(searches[lead], tree, a, printer.names),
		    false);
	} else {
		field(3) += '-';
		field(4) += '-';
	}
	field(5) += a.replacement >= 0 ? names->of(a.replacement) : "-";
	std::string &skins = field(6);
	for (int skin : a.skins) {
		if (skin != a.skins[0])
			skins += ',';
		skins += names->of(skin);
	}
	if (a.skins.empty())
		skins += '-';
	if (out != nullptr)
		*out += '\n';
}

void write_pending(slot_printer *printer)
{
	if (!printer->pending.empty() && !printer->lost &&
	    !print_block(printer->pending.data(), printer->pending.size())) {
		printer->lost = true;
		printer->lost_error = system_message();
	}
	printer->pending.clear();
}

}  // namespace

game names_of(const engine_search &search, const quake_tree &tree, const engine_answer &answer,
    game asked)
{
	if (search.fact != nullptr && std::string_view(search.fact->base) == "data1")
		return game::HEXEN2;
	if (answer.flags_file >= 0) {
		const copy_header &h = tree.files[answer.flags_file].header;
		if (h.problem == header_problem::NONE && h.format->hexen2)
			return game::HEXEN2;
	}
	return asked;
}

void print_slot(slot_printer *printer, const quake_tree &tree,
    const std::vector<engine_search> &searches, const slot_answer &answer,
    const std::vector<check_note> *notes)
{
	if (printer->json) {
		append_json_slot(&printer->pending, printer, tree, answer, notes);
	} else {
		shown_names names{ *printer, tree,
			printer->on_terminal ? append_for_terminal : append_escaped, shown_text,
			printer->names_made };
		std::size_t group[ENGINE_COUNT], groups = 0;
		grouped(answer, group, &groups);
		std::string *columns = printer->columns;
		std::string &slot = printer->slot_shown;
		slot.clear();
		names.append(&slot, answer.name);
		for (std::size_t line = 0; line < groups; line++) {
			if (!printer->on_terminal) {
				line_of(*printer, tree, searches, answer, group, line, slot, &names,
				    &printer->pending, nullptr);
				continue;
			}
			for (std::size_t c = 0; c < 7; c++)
				columns[c].clear();
			line_of(*printer, tree, searches, answer, group, line, slot, &names,
			    nullptr, columns);
			// On a terminal: the slot once, the copy, the flags and their
			// effects, the engines ("every engine" where all agree), then
			// what else they draw.
			std::vector<std::string> shown = { line == 0 ? columns[0] : "", columns[2],
				columns[3], columns[4],
				groups == 1 && answer.engines.size() > 1 ? "every engine" :
									   columns[1] };
			std::string extra;
			if (columns[5] != "-")
				extra = "replacement " + columns[5];
			if (columns[6] != "-")
				extra += (extra.empty() ? "skins " : "  skins ") + columns[6];
			shown.push_back(extra);
			printer->kept.push_back(std::move(shown));
		}
		if (notes != nullptr)
			for (const check_note &note : *notes) {
				std::string engines;
				append_engines(&engines, note.engines, ",", false);
				if (printer->on_terminal) {
					for (std::string &line : note_lines(note.code, note.text,
						 printer->window_columns))
						printer->kept.push_back({ std::move(line) });
					continue;
				}
				append_escaped(&printer->pending, answer.name);
				printer->pending += std::string("\t") + note.code + "\t" + engines +
				    "\t" + note.text + "\n";
			}
	}
	if (printer->pending.size() >= WRITE_SIZE)
		write_pending(printer);
}

bool finish_slots(slot_printer *printer)
{
	// The widths of the columns of the lines (a note's line is one column,
	// and sets none).
	std::vector<std::size_t> widths;
	for (const auto &columns : printer->kept)
		if (columns.size() > 1) {
			widths.resize(std::max(widths.size(), columns.size()));
			for (std::size_t c = 0; c < columns.size(); c++)
				widths[c] = std::max(widths[c], columns_of(columns[c]));
		}
	for (const auto &columns : printer->kept) {
		std::string line;
		// The last columns are left out where they are empty.
		std::size_t shown = columns.size();
		while (shown > 1 && columns[shown - 1].empty())
			shown--;
		for (std::size_t c = 0; c < shown; c++) {
			line += columns[c];
			if (c + 1 < shown)
				line.append(widths[c] - columns_of(columns[c]) + 2, ' ');
		}
		printer->pending += line + "\n";
		if (printer->pending.size() >= WRITE_SIZE)
			write_pending(printer);
	}
	printer->kept.clear();
	write_pending(printer);
	return !printer->lost;
}
