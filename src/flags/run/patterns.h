// Which members of archives a run takes, by its --member patterns, and
// what is said of a pattern that selects none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flags/run/run.h"

// True when the archive member `name` is reported or changed: a model
// (".mdl") that one of the --member patterns matches, or any when there is
// none. The patterns that match are marked in `used` (one for each) and in
// the run.
bool selects(report_run *run, std::string_view name, std::vector<bool> *used);

// After an archive named on the command line: says of each pattern that
// selected no member of it that it did not. False when there was one.
bool check_archive_patterns(report_run *run, const std::string &path,
    const std::vector<bool> &used);

// After the last file: says of each --member pattern that selected no
// model in any archive that it did not. False when there was one.
bool check_patterns(report_run *run);
