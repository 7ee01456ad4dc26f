// What tevrin-flags prints: one line a model on standard output, and what
// went wrong on standard error.
#pragma once

#include <string>
#include <vector>

#include "flags/effects.h"
#include "format/mdl_header.h"

// One model: a model file, or a member of an archive.
struct model_row {
	std::string file;
	std::string member;  // empty for a model file
	bool in_archive = false;
	mdl_header header;
	game names;  // the game whose effect names it is shown with
};

// Where the rows go. As JSON Lines, or as lines of three fields separated
// by tabs (the name, the flags as 0x%08x, the effects joined by commas or
// "-" for none), each printed as it comes; on a terminal, in columns
// aligned when the last has come.
struct row_printer {
	bool json = false;
	bool on_terminal = false;
	std::vector<model_row> kept;
	bool lost = false;  // a line could not be written
};

void print_row(row_printer *printer, const model_row &row);
void finish_rows(row_printer *printer);

// The name of a row as the lines show it: FILE, or ARCHIVE:MEMBER.
std::string shown_name(const model_row &row);

// One line of a row, without its line break: `width` pads the name into
// an aligned column; 0 separates the fields with tabs.
std::string text_line(const model_row &row, std::size_t width);
std::string json_line(const model_row &row);

// Says on standard error what is wrong with `name`:
// "tevrin-flags: NAME: what".
void complain(const std::string &name, const std::string &what);
