// What tevrin-flags prints: one line a model on standard output, and what
// went wrong on standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flags/notes/notes.h"
#include "flags/run/row.h"

// What separates a studio model's name from its texture's in the name of
// a texture's row in a line: the unit separator, a control byte, which a
// name never holds there as it is.
inline constexpr char TEXTURE_SEPARATOR = '\x1f';

// The name of a model, as the rows and the messages give it: FILE, or
// ARCHIVE:MEMBER for the member `*member` of an archive.
std::string shown_name(std::string_view file, const std::string_view *member);

// A row on a terminal, kept until every row has come, so that the columns
// can be aligned: its name as the terminal shows it, and the rest of its
// line.
struct kept_row {
	std::string name;
	std::string rest;
	std::vector<std::string> notes;  // each line under it
};

// Where the rows go: as JSON Lines; in a pipe or a file as lines of three
// fields separated by tabs (the name, with C escapes for a tab, a line
// break, a backslash and any other control byte; the flags as 0x%08x; the
// effects joined by commas, or "-" for none); on a terminal, in columns
// two spaces apart, with every control character of a name shown as "?".
// A row's notes follow it, one a line, and then, with --textures, a
// studio model's textures, a row each, named MODEL, TEXTURE_SEPARATOR,
// TEXTURE (on a terminal "MODEL > TEXTURE"); in JSON they are the model's
// "textures". The notes: in a pipe as four fields (the name,
// the note's code, its engines joined by commas, its text); on a terminal
// indented under the row; in JSON as the row's "notes".
// Lines are gathered and written in large blocks, and before anything is
// said on standard error, so that the two keep their order on a terminal.
struct row_printer {
	bool json = false;
	bool on_terminal = false;
	// Each row is written as it comes (--set: an interrupted run has told
	// every change it made); on a terminal its name is padded to `width`
	// columns, known from the names given.
	bool at_once = false;
	// While a change is made, its row is held in `pending`, and written
	// (write_rows) once the change is made whole.
	bool holding = false;
	std::size_t width = 0;
	// On a terminal, the columns of its window, which the notes are
	// wrapped in (0: not known, not wrapped).
	std::size_t window_columns = 0;
	std::string pending;  // lines not yet written
	std::vector<kept_row> kept;  // on a terminal, without at_once
	bool lost = false;  // a line could not be written
	std::string lost_error;  // why, as the system said it
};

void print_row(row_printer *printer, const model_row &row);

// The notes as the "notes" of a model's JSON object: [{"code":...,
// "engines":[...],"text":...,"information":...,"refusing":[...]}, ...]:
// "information" true for a note that tells of no fault (what glows),
// "refusing" the engines that quit, end the map or drop the model.
void append_json_notes(std::string *out, const std::vector<check_note> &notes);

// Writes the lines pending, with `write` where it is given (print_block
// otherwise): false when they could not be written, or an earlier line was
// lost.
bool write_rows(row_printer *printer, bool (*write)(const char *text, std::size_t size) = nullptr);

// Forgets the lines pending, unwritten: rows held for a change that could
// not be made.
void drop_rows(row_printer *printer);

// Writes what is pending, and the kept rows in aligned columns.
void finish_rows(row_printer *printer);

// The columns a name takes on a terminal, as print_row shows it there.
std::size_t shown_columns(std::string_view name);

// One line of a row, without its line break: `width` pads the name into
// an aligned column for a terminal; 0 separates the fields with tabs.
std::string text_line(const model_row &row, std::size_t width);
std::string json_line(const model_row &row);

// Says on standard error what is wrong with `name`,
// "tevrin-flags: NAME: what", after writing what `printer` holds; control
// characters are shown as "?".
void complain(row_printer *printer, std::string_view name, std::string_view what);

// The same for a message of its own: "tevrin-flags: what".
void say_problem(std::string_view what);
