// The names of tevrin-flags' command line: each reported, or changed in
// place, whatever it is (a model, an archive, a folder, anything else).
// Each problem goes to the run where it is found, and the other models are
// still reported.
#pragma once

#include <string>

#include "flags/change/expression.h"
#include "flags/run/run.h"

// Opens the file `path` for reading, gives it to `use` and closes it: the
// run's open_beside on the command line. False where there is no file of
// that name to read (or it is no file on a disk).
bool open_file_beside(const std::string &path, const file_use &use);

// Reports what `path` holds: a model, or an archive of them (PAK or zip),
// whatever its name; a folder, with `recursive`, by every model and archive
// below it. False when anything failed.
bool report_path(report_run *run, const std::string &path);

// Changes the flags field of the model file `path` by `change`, with one
// positioned write of its four bytes, and reports it with its new value
// through the run; in a PAK archive, of each member --member
// selects, and in a zip archive likewise, the archive replaced whole. An
// archive without --member and a folder are refused. False when anything
// failed.
bool change_and_report_path(report_run *run, const std::string &path, const set_change &change);
