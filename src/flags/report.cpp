/*
 * Formats model rows and prints them. print_row writes JSON and tabbed lines as they come but
 * keeps terminal rows, since the name column's width is known only after the last; finish_rows
 * must therefore follow the last print_row. A failed write is remembered in `lost`, and later
 * lines are still tried.
 */
#include "flags/report.h"

#include <algorithm>
#include <cstdio>

#include "base/print.h"
#include "flags/columns.h"
#include "flags/json.h"

std::string shown_name(const model_row &row)
{
	return row.in_archive ? row.file + ":" + row.member : row.file;
}

// The effects' names, each made by `quote`, joined by commas.
template <typename Quote> static std::string joined(const model_row &row, Quote quote)
{
	std::string text;
	for (const auto &name : effect_names(row.names, row.header.flags)) {
		if (!text.empty())
			text += ',';
		text += quote(name);
	}
	return text;
}

static std::string joined_effects(const model_row &row)
{
	std::string effects = joined(row, [](const std::string &name) { return name; });
	// "-" keeps the third field from being empty; JSON calls joined directly and gets [] instead.
	return effects.empty() ? "-" : effects;
}

// A name as a terminal shows it safely: a control character becomes "?".
static std::string for_terminal(std::string name)
{
	// Without the cast, a signed char would make the bytes of UTF-8 from 0x80 up negative, and
	// they would turn into "?".
	for (char &c : name)
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
			c = '?';
	return name;
}

std::string text_line(const model_row &row, std::size_t width)
{
	char flags[16];
	snprintf(flags, sizeof flags, "0x%08x", static_cast<unsigned>(row.header.flags));
	if (width == 0)
		return shown_name(row) + "\t" + flags + "\t" + joined_effects(row);
	std::string name = for_terminal(shown_name(row));
	// Pads by columns, not bytes: at width 10 a name of 7 columns gets 3 spaces. The comparison
	// keeps the unsigned subtraction from wrapping for a longer name.
	name.append(width > columns_of(name) ? width - columns_of(name) : 0, ' ');
	return name + "  " + flags + "  " + joined_effects(row);
}

std::string json_line(const model_row &row)
{
	std::string line = "{\"file\":";
	line.append(json_string(row.file)).append(",\"member\":");
	line.append(row.in_archive ? json_string(row.member) : "null").append(",\"format\":");
	line.append(json_string(row.header.format)).append(",\"version\":");
	line.append(std::to_string(row.header.version)).append(",\"flags\":");
	line.append(std::to_string(row.header.flags)).append(",\"effects\":[");
	return line.append(joined(row, json_string)).append("]}");
}

static void print_line(row_printer *printer, const std::string &line)
{
	if (!say("%s\n", line.c_str()))
		printer->lost = true;
}

void print_row(row_printer *printer, const model_row &row)
{
	// JSON is tested first, so it holds on a terminal too.
	if (printer->json)
		print_line(printer, json_line(row));
	else if (printer->on_terminal)
		printer->kept.push_back(row);
	else
		print_line(printer, text_line(row, 0));
}

void finish_rows(row_printer *printer)
{
	std::size_t width = 0;
	// Measures the name after for_terminal, the form text_line pads.
	for (const auto &row : printer->kept)
		width = std::max(width, columns_of(for_terminal(shown_name(row))));
	for (const auto &row : printer->kept)
		print_line(printer, text_line(row, width));
	// A second call then prints no row twice.
	printer->kept.clear();
}

void complain(const std::string &name, const std::string &what)
{
	say_error("tevrin-flags: %s: %s\n", name.c_str(), what.c_str());
}
