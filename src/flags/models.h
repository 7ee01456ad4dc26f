// Reporting and changing the flags of the models in a file, or below a
// folder. Each problem is said on standard error where it is found, and the
// other models are still reported.
#pragma once

#include <string>

#include "flags/change.h"
#include "flags/report.h"

// Reports what `path` holds: a model, or an archive of them, whatever its
// name; a folder, with `recursive`, by every model and archive below it.
// Effects are named as in `names`, and always as in Hexen II for a
// mission-pack model. False when anything failed.
bool report_path(const std::string &path, game names, bool recursive, row_printer *printer);

// Changes the flags field of the model file `path` by `change`, with one
// positioned write of its four bytes, and reports it with its new value.
// An archive or a folder is refused. False when anything failed.
bool change_path(const std::string &path, game names, const flags_change &change,
    row_printer *printer);
