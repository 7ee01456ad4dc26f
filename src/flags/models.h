// Reporting and changing the flags of the models in a file, or below a
// folder. Each problem is said on standard error where it is found, and the
// other models are still reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
	// The members of archives reported or changed: those whose names match
	// one of these (format/pattern.h); all, when there is none.
	std::vector<std::string> members;
};

// One run over the files of the command line: how it reports, where its
// rows go, and which of the --member patterns have selected a model so
// far, and been said to select none.
struct report_run {
	report_settings settings;
	row_printer printer;
	std::vector<bool> selected, said;
};

// Reports what `path` holds: a model, or an archive of them (PAK or zip),
// whatever its name; a folder, with `recursive`, by every model and archive
// below it. False when anything failed.
bool report_path(report_run *run, const std::string &path);

// Reports the model or archive `path`, whatever its name, a file on a disk
// that the caller opened as `fd` and closes: a file the page was given.
bool report_file(report_run *run, const std::string &path, int fd);

// Changes the flags field of the model file `path` by `change`, with one
// positioned write of its four bytes, and reports it with its new value;
// in a PAK archive, of each member --member selects. A zip archive, a PAK
// without --member and a folder are refused. False when anything failed.
bool change_path(report_run *run, const std::string &path, const flags_change &change);

// After the last file: says of each --member pattern that selected no
// model in any archive that it did not. False when there was one.
bool check_patterns(report_run *run);
