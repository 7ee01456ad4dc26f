// One run of tevrin-flags over the files of its command line: how it
// reports (the settings, which the command line fills in), where its rows
// go, and which --member patterns have selected a model. Every source of
// models (read/, change/, find/) takes the run it works for.
#pragma once

#include <string>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/output/rows.h"

struct run_settings {
	// Effects are named as in this game, and always as in Hexen II for a
	// mission-pack model.
	game names = game::QUAKE;
	bool recursive = false;  // a folder: every model and archive below it
	bool check = false;  // each model with its notes
	bool strict = false;  // a note is a failure
	bool one_engine = false;  // only the notes that apply to `only`
	engine only = engine::QUAKESPASM;
	// The members of archives reported or changed: those whose names match
	// one of these (format/pattern.h); all, when there is none.
	std::vector<std::string> members;
};

struct report_run {
	run_settings settings;
	row_printer printer;
	// Of each --member pattern: whether it has selected a model so far, and
	// whether it has been said to select none in an archive.
	std::vector<bool> selected, said;
};
