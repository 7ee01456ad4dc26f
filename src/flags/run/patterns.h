// Which members of archives a run takes, by its --member patterns, and
// what is said of a pattern that selects none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flags/run/run.h"
#include "format/studio.h"

// Takes the archive member `name` when it is to be reported or changed:
// a model (format/names.h: MODEL_FILE_ENDINGS) that one of the --member
// patterns matches, or any when there is none; marks the patterns that match in `used` (one for each)
// and in the run. True when it is taken.
bool select_member(report_run *run, std::string_view name, std::vector<bool> *used);

// After an archive named on the command line: tells the run of each
// pattern that selected no member of it. False when there was one.
bool check_archive_patterns(report_run *run, const std::string &path,
    const std::vector<bool> &used);

// After an archive that could not be read: no pattern is then said to
// select no model in any archive, since it may have selected one there.
void excuse_patterns(report_run *run);

// Keeps the textures of a studio model that the --texture patterns select
// (all where there is none), marking the patterns that match in the run.
void select_textures(report_run *run, std::vector<studio_texture> *textures);

// After the last file: tells the run of each --member pattern that
// selected no model in any archive, and of each --texture pattern that
// selected no texture. False when there was one.
bool check_patterns(report_run *run);
