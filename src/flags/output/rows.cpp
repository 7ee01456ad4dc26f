#include "flags/output/rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>

#include "base/platform.h"
#include "base/print.h"
#include "base/system_message.h"
#include "flags/output/columns.h"
#include "flags/output/text.h"
#include "format/escape.h"
#include "format/json.h"
#include "format/utf8.h"

namespace {

// What is gathered before it is written: a few pages of lines, in a buffer
// made once, written out before it would have to grow.
constexpr std::size_t WRITE_SIZE = 16 * 1024;

// The name of a model, FILE or ARCHIVE:MEMBER, each part given to `append`
// (as it is, escaped for a line, or shown as a terminal shows it).
void append_shown_name(std::string *out, std::string_view file, const std::string_view *member,
    void (*append)(std::string *out, std::string_view text))
{
	append(out, file);
	if (member != nullptr) {
		*out += ':';
		append(out, *member);
	}
}

void append_shown_name(std::string *out, const model_row &row,
    void (*append)(std::string *out, std::string_view text))
{
	append_shown_name(out, row.file, row.in_archive ? &row.member : nullptr, append);
}

// The line of a row on a terminal: the name padded to `width` columns.
void append_terminal_line(std::string *out, const kept_row &row, std::size_t width)
{
	*out += row.name;
	const std::size_t columns = columns_of(row.name);
	out->append(width > columns ? width - columns : 0, ' ');
	out->append("  ").append(row.rest);
	for (const std::string &note : row.notes)
		out->append("\n").append(note);
}

// The name of `row` as a terminal shows it, the rest of its line, and its
// notes, wrapped to a window of `columns` (0: not wrapped).
kept_row terminal_row(const model_row &row, std::size_t columns)
{
	kept_row kept;
	append_shown_name(&kept.name, row, append_for_terminal);
	append_flags(&kept.rest, row.header.flags);
	kept.rest += "  ";
	append_effects(&kept.rest, row.header.flags, row.names, false);
	if (row.notes != nullptr)
		for (const check_note &note : *row.notes)
			for (std::string &line : note_lines(note.code, note.text, columns))
				kept.notes.push_back(std::move(line));
	return kept;
}

// The notes of a row in a pipe, a line each.
void append_note_lines(std::string *out, const model_row &row)
{
	if (row.notes == nullptr)
		return;
	for (const check_note &note : *row.notes) {
		append_shown_name(out, row, append_escaped);
		*out += '\t';
		*out += note.code;
		*out += '\t';
		append_engines(out, note.engines, ",", false);
		*out += '\t';
		*out += note.text;
		*out += '\n';
	}
}

void append_text_line(std::string *out, const model_row &row)
{
	append_shown_name(out, row, append_escaped);
	*out += '\t';
	append_flags(out, row.header.flags);
	*out += '\t';
	append_effects(out, row.header.flags, row.names, false);
}

// The rows of a studio model's textures, after its own: each named as the
// model, the separator, and the texture; in a line, the separator is the
// byte 0x1F (the unit separator), which no name can forge there, since
// every control byte of a name is escaped; on a terminal, " > ".
void append_texture_lines(std::string *out, const model_row &row)
{
	if (row.textures == nullptr)
		return;
	for (const studio_texture &t : *row.textures) {
		append_shown_name(out, row, append_escaped);
		*out += TEXTURE_SEPARATOR;
		append_escaped(out, t.name);
		*out += '\t';
		append_flags(out, t.flags);
		*out += '\t';
		append_effects(out, t.flags, game::HALF_LIFE_TEXTURE, false);
		*out += '\n';
	}
}

// The same rows, kept for a terminal.
void keep_texture_rows(std::vector<kept_row> *kept, const model_row &row)
{
	if (row.textures == nullptr)
		return;
	for (const studio_texture &t : *row.textures) {
		kept_row texture;
		append_shown_name(&texture.name, row, append_for_terminal);
		texture.name += " > ";
		append_for_terminal(&texture.name, t.name);
		append_flags(&texture.rest, t.flags);
		texture.rest += "  ";
		append_effects(&texture.rest, t.flags, game::HALF_LIFE_TEXTURE, false);
		kept->push_back(std::move(texture));
	}
}

void append_json_line(std::string *out, const model_row &row)
{
	*out += '{';
	append_json_name(out, "file", row.file);
	*out += ',';
	if (row.in_archive)
		append_json_name(out, "member", row.member);
	else
		*out += "\"member\":null";
	*out += ",\"format\":";
	append_json_string(out, row.header.format);
	char numbers[32];
	*out += ",\"version\":";
	out->append(numbers,
	    std::to_chars(numbers, numbers + sizeof numbers, row.header.version).ptr);
	*out += ",\"flags\":";
	out->append(numbers,
	    std::to_chars(numbers, numbers + sizeof numbers, row.header.flags).ptr);
	*out += ",\"effects\":[";
	append_effects(out, row.header.flags, row.names, true);
	*out += ']';
	if (row.textures != nullptr) {
		*out += ',';
		if (row.from != textures_from::TEXTURE_FILE)
			*out += "\"texture_file\":null";
		else
			append_json_name(out, "texture_file", row.texture_file);
		*out += ",\"textures\":[";
		for (const studio_texture &t : *row.textures) {
			*out += &t == row.textures->data() ? "{" : ",{";
			append_json_name(out, "name", t.name);
			*out += ",\"flags\":";
			out->append(numbers,
			    std::to_chars(numbers, numbers + sizeof numbers, t.flags).ptr);
			*out += ",\"effects\":[";
			append_effects(out, t.flags, game::HALF_LIFE_TEXTURE, true);
			*out += "],\"width\":";
			out->append(numbers,
			    std::to_chars(numbers, numbers + sizeof numbers, t.width).ptr);
			*out += ",\"height\":";
			out->append(numbers,
			    std::to_chars(numbers, numbers + sizeof numbers, t.height).ptr);
			*out += '}';
		}
		*out += ']';
	}
	if (row.notes != nullptr) {
		*out += ",\"notes\":";
		append_json_notes(out, *row.notes);
	}
	*out += '}';
}

}  // namespace

std::string shown_name(std::string_view file, const std::string_view *member)
{
	std::string name;
	append_shown_name(&name, file, member,
	    [](std::string *out, std::string_view text) { out->append(text); });
	return name;
}

bool write_rows(row_printer *printer, bool (*write)(const char *text, std::size_t size))
{
	if (write == nullptr)
		write = print_block;
	if (!printer->pending.empty() && !printer->lost &&
	    !write(printer->pending.data(), printer->pending.size())) {
		printer->lost = true;
		printer->lost_error = system_message();
	}
	printer->pending.clear();
	return !printer->lost;
}

void append_json_notes(std::string *out, const std::vector<check_note> &notes)
{
	*out += '[';
	for (const check_note &note : notes) {
		*out += &note == notes.data() ? "{\"code\":" : ",{\"code\":";
		append_json_string(out, note.code);
		*out += ",\"engines\":[";
		append_engines(out, note.engines, ",", true);
		*out += "],\"text\":";
		append_json_string(out, note.text);
		*out += note.information ? ",\"information\":true" : ",\"information\":false";
		*out += ",\"refusing\":[";
		append_engines(out, note.refusing, ",", true);
		*out += "]}";
	}
	*out += ']';
}

std::size_t shown_columns(std::string_view name)
{
	std::string shown;
	append_for_terminal(&shown, name);
	return columns_of(shown);
}

std::string text_line(const model_row &row, std::size_t width)
{
	std::string line;
	if (width == 0) {
		append_text_line(&line, row);
	} else {
		append_terminal_line(&line, terminal_row(row, 0), width);
	}
	return line;
}

std::string json_line(const model_row &row)
{
	std::string line;
	append_json_line(&line, row);
	return line;
}

void print_row(row_printer *printer, const model_row &row)
{
	std::string *out = &printer->pending;
	// Room for the block and the longest line that ends it, but for a name
	// of thousands of bytes.
	if (out->capacity() < WRITE_SIZE + 4096)
		out->reserve(WRITE_SIZE + 4096);
	if (printer->json) {
		append_json_line(out, row);
	} else if (printer->on_terminal && !printer->at_once) {
		printer->kept.push_back(terminal_row(row, printer->window_columns));
		keep_texture_rows(&printer->kept, row);
		return;
	} else if (printer->on_terminal) {
		append_terminal_line(out, terminal_row(row, printer->window_columns),
		    printer->width);
		std::vector<kept_row> textures;
		keep_texture_rows(&textures, row);
		for (const kept_row &t : textures) {
			*out += '\n';
			append_terminal_line(out, t, printer->width);
		}
	} else {
		append_text_line(out, row);
	}
	*out += '\n';
	if (!printer->json && !printer->on_terminal) {
		append_note_lines(out, row);
		append_texture_lines(out, row);
	}
	if ((printer->at_once || out->size() >= WRITE_SIZE) && !printer->holding)
		write_rows(printer);
}

void drop_rows(row_printer *printer)
{
	printer->pending.clear();
}

void finish_rows(row_printer *printer)
{
	std::size_t width = 0;
	for (const kept_row &row : printer->kept)
		width = std::max(width, columns_of(row.name));
	for (const kept_row &row : printer->kept) {
		append_terminal_line(&printer->pending, row, width);
		printer->pending += '\n';
		if (printer->pending.size() >= WRITE_SIZE)
			write_rows(printer);
	}
	printer->kept.clear();
	write_rows(printer);
}

void complain(row_printer *printer, std::string_view name, std::string_view what)
{
	if (printer != nullptr)
		write_rows(printer);
	std::string shown_name, shown_what;
	append_for_terminal(&shown_name, name);
	append_for_terminal(&shown_what, what);
	say_error("tevrin-flags: %s: %s\n", shown_name.c_str(), shown_what.c_str());
}

void say_problem(std::string_view what)
{
	std::string shown;
	append_for_terminal(&shown, what);
	say_error("tevrin-flags: %s\n", shown.c_str());
}
