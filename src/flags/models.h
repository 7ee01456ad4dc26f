// Reporting and changing the flags of the models in a file, or below a
// folder. Each problem is said on standard error where it is found, and the
// other models are still reported.
#pragma once

#include <string>

#include "flags/change.h"
#include "flags/engines.h"
#include "flags/report.h"

// How the models are reported.
struct report_settings {
	// Effects are named as in this game, and always as in Hexen II for a
	// mission-pack model.
	game names = game::QUAKE;
	bool recursive = false;  // a folder: every model and archive below it
	bool check = false;  // each model with its notes
	bool strict = false;  // a note is a failure
	bool one_engine = false;  // only the notes that apply to `only`
	engine only = engine::QUAKESPASM;
};

// Reports what `path` holds: a model, or an archive of them, whatever its
// name; a folder, with `recursive`, by every model and archive below it.
// False when anything failed.
bool report_path(const std::string &path, const report_settings &settings, row_printer *printer);

// Changes the flags field of the model file `path` by `change`, with one
// positioned write of its four bytes, and reports it with its new value.
// An archive or a folder is refused. False when anything failed.
bool change_path(const std::string &path, const report_settings &settings,
    const flags_change &change, row_printer *printer);
