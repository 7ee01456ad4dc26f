#include "flags/output/slots.h"

#include <algorithm>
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

// The engines of an answer, grouped: those that agree with the most
// others first, then each other engine alone.
std::vector<std::vector<std::size_t>> grouped(const slot_answer &answer)
{
	std::size_t best = 0, best_count = 0;
	for (std::size_t i = 0; i < answer.engines.size(); i++) {
		std::size_t count = 0;
		for (const engine_answer &other : answer.engines)
			count += alike(answer.engines[i], other) ? 1 : 0;
		if (count > best_count) {
			best = i;
			best_count = count;
		}
	}
	std::vector<std::vector<std::size_t>> groups(1);
	for (std::size_t i = 0; i < answer.engines.size(); i++)
		if (alike(answer.engines[i], answer.engines[best]))
			groups[0].push_back(i);
		else
			groups.push_back({ i });
	return groups;
}

void append_number(std::string *out, uint64_t n)
{
	char text[24];
	out->append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// A file as JSON: {"file":PATH,"member":NAME or null}.
void append_json_file(std::string *out, const quake_tree &tree, int file, const std::string &root)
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
	*out += '}';
}

void append_json_slot(std::string *out, const slot_printer &printer, const quake_tree &tree,
    const std::vector<engine_search> &searches, const slot_answer &answer,
    const std::vector<check_note> *notes)
{
	*out += '{';
	append_json_name(out, "slot", answer.name);
	*out += ",\"loads\":{";
	for (std::size_t i = 0; i < answer.engines.size(); i++) {
		const engine_answer &a = answer.engines[i];
		*out += i == 0 ? "" : ",";
		append_json_string(out, engine_name(a.who));
		*out += ':';
		if (a.copy < 0 && a.replacement < 0) {
			*out += "null";
			continue;
		}
		if (a.copy >= 0) {
			append_json_file(out, tree, a.copy, printer.root);
			out->pop_back();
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
			append_json_file(out, tree, a.replacement, printer.root);
		else
			*out += "null";
		*out += ",\"skins\":[";
		for (std::size_t k = 0; k < a.skins.size(); k++) {
			*out += k == 0 ? "" : ",";
			append_json_file(out, tree, a.skins[k], printer.root);
		}
		*out += "]}";
	}
	*out += "},\"copies\":[";
	for (std::size_t k = 0; k < answer.copies.size(); k++) {
		*out += k == 0 ? "" : ",";
		append_json_file(out, tree, answer.copies[k], printer.root);
	}
	*out += ']';
	if (notes != nullptr) {
		*out += ",\"notes\":";
		append_json_notes(out, *notes);
	}
	*out += "}\n";
	(void)searches;
}

// The columns of the line of the engines `group`: the slot, the engines,
// the copy, the flags, their effects, the replacement, the skins; each
// given to `append` as it is shown.
std::vector<std::string> line_of(const slot_printer &printer, const quake_tree &tree,
    const std::vector<engine_search> &searches, const slot_answer &answer,
    const std::vector<std::size_t> &group, void (*append)(std::string *out, std::string_view text))
{
	const engine_answer &a = answer.engines[group[0]];
	std::vector<std::string> columns(7);
	append(&columns[0], answer.name);
	for (std::size_t i : group)
		columns[1] += std::string(i == group[0] ? "" : ",") +
		    engine_name(answer.engines[i].who);
	const auto shown = [&](int file) {
		std::string text;
		append(&text, shown_path(tree, file, printer.root, FOLDER_SEPARATOR));
		return text;
	};
	columns[2] = a.copy >= 0 ? shown(a.copy) : "-";
	if (a.flags_known) {
		append_flags(&columns[3], a.flags);
		std::size_t s = 0;
		while (searches[s].who != a.who)
			s++;
		append_effects(&columns[4], a.flags, names_of(searches[s], tree, a, printer.names),
		    false);
	} else {
		columns[3] = columns[4] = "-";
	}
	columns[5] = a.replacement >= 0 ? shown(a.replacement) : "-";
	for (int skin : a.skins)
		columns[6] += (columns[6].empty() ? "" : ",") + shown(skin);
	if (columns[6].empty())
		columns[6] = "-";
	return columns;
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
		append_json_slot(&printer->pending, *printer, tree, searches, answer, notes);
	} else {
		const auto append = printer->on_terminal ? append_for_terminal : append_escaped;
		const std::vector<std::vector<std::size_t>> groups = grouped(answer);
		for (const std::vector<std::size_t> &group : groups) {
			std::vector<std::string> columns = line_of(*printer, tree, searches, answer,
			    group, append);
			if (!printer->on_terminal) {
				for (std::size_t c = 0; c < columns.size(); c++)
					printer->pending += (c == 0 ? "" : "\t") + columns[c];
				printer->pending += '\n';
				continue;
			}
			// On a terminal: the slot once, the copy, the flags and their
			// effects, the engines ("every engine" where all agree), then
			// what else they draw.
			std::vector<std::string> shown = { &group == &groups[0] ? columns[0] : "",
				columns[2], columns[3], columns[4],
				groups.size() == 1 ? "every engine" : columns[1] };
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
					printer->kept.push_back(
					    { std::string("    ") + note.code + "  " + note.text });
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
