// What --slots prints for each slot of a Quake folder (flags/slots/
// slots.h): which copy each engine loads, with the flags it uses, the
// replacement model and the external skins it draws.
//
// As JSON Lines, one object a slot: {"slot":..., "loads":{ENGINE:{"file":
// PATH,"member":NAME or null,"flags":N or null,"replacement":{"file":...,
// "member":...} or null,"skins":[{"file":...,"member":...},...]} or null,
// ...},"copies":[{"file":...,"member":...},...]}, with "notes" after them
// with --check. In a pipe, a line for the engines that agree (the most of
// them), then one for each other engine, each of seven fields separated by
// tabs: the slot, the engines joined by commas, the copy (FILE or
// ARCHIVE:MEMBER, "-" for none), the flags (0x%08x, "-" where none are
// used), their effects, the replacement and the skins joined by commas
// ("-" for none); the notes after them, a line each of four fields (the
// slot, the code, the engines, the text). On a terminal in aligned
// columns: the slot once, the copy, the flags, their effects, the engines
// ("every engine" where all agree), then "replacement R" and "skins ..."
// where there are any; the notes indented under their slot.
#pragma once

#include <string>
#include <vector>

#include "flags/notes/notes.h"
#include "flags/slots/slots.h"

struct slot_printer {
	bool json = false;
	bool on_terminal = false;
	std::size_t window_columns = 0;  // on a terminal, its window's, which notes are wrapped in
	std::string root;  // the Quake folder, as the command line gave it
	game names = game::QUAKE;  // as --game asks
	std::vector<std::vector<std::string>> kept;  // on a terminal: each line's columns
	std::string pending;
	// What each slot's lines are made in, kept from one to the next.
	std::string columns[7], slot_shown;
	std::vector<std::pair<int, std::string>> names_made;
	bool lost = false;
	std::string lost_error;
};

// Prints the slot `answer` of `tree`, as `searches` found it, with its
// notes where `notes` is given.
void print_slot(slot_printer *printer, const quake_tree &tree,
    const std::vector<engine_search> &searches, const slot_answer &answer,
    const std::vector<check_note> *notes);

// Writes what is pending, and the kept lines in aligned columns: false
// when a line could not be written.
bool finish_slots(slot_printer *printer);

// The game whose names the flags an engine uses are shown with: Hexen
// II's for an engine of Hexen II (or where the flags come from a model of
// Hexen II's mission pack), else the one asked.
game names_of(const engine_search &search, const quake_tree &tree, const engine_answer &answer,
    game asked);
