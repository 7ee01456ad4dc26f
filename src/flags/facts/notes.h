// The notes of --check: what the engines that load a model's format will
// do with its flags and its skins, made from the engines' tables
// (engines.h), in the sentences of note_texts.h.
#pragma once

#include <string>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "format/mdl_header.h"
#include "format/skins.h"

// One note: its code ("holey-no-255"), the engines it applies to, and what
// it says.
struct check_note {
	const char *code;
	engine_set engines;
	std::string text;
};

// The notes for a model of the format of `header`, its flags read with
// the names of `names`, with the census of its skins, or the problem that
// kept them from being read. A note is given only for engines that load
// the model's format.
std::vector<check_note> notes_for(const mdl_header &header, game names, skins_problem problem,
    const skin_census &skins);

// Keeps only the notes that apply to engine `e`, as --engine asks.
void keep_notes_of(std::vector<check_note> *notes, engine e);
