// The notes of --check: what the engines will do with a model: with its
// flags and its skins, made from the engines' tables (facts/engines.h);
// and with the model itself, its counts, sizes and shape, by their checks
// at load and as they draw it (load.h); every note in the words of
// texts.h. A Half-Life model's notes are studio.h's.
#pragma once

#include <string>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "format/census.h"
#include "format/mdl_header.h"
#include "format/skins.h"

// One note: its code ("holey-no-255"), the engines it applies to, and what
// it says; whether it is information, not a fault (a model may mean its
// pixels to glow), which --strict does not fail on; and the engines that
// do not load the model because of it (they quit, end the map or drop it).
struct check_note {
	const char *code;
	engine_set engines;
	std::string text;
	bool information = false;
	engine_set refusing = 0;
};

// The notes for a model of the format of `header`, its flags read with the
// names of `names`, of which `census` counted the skins and the shape (or
// says what kept it from it). A note of the flags is given only for
// engines that load the model's format.
std::vector<check_note> notes_for(const mdl_header &header, game names, const model_census &census);

// True when a note is a failure for --strict: any note but information.
bool strict_failure(const std::vector<check_note> &notes);

// Keeps only the notes that apply to engine `e`, as --engine asks.
void keep_notes_of(std::vector<check_note> *notes, engine e);
