// The archives of a run: PAK archives, reported and changed member by
// member in place, and zip archives (PK3, PK4, KPF, ZIP), read only.
#pragma once

#include <string>

#include "flags/change.h"
#include "flags/model_rows.h"

// Reports the models of the PAK archive `path` open as `fd`, whose first
// bytes are `start`. With `named` (it was named on the command line), a
// --member pattern that selects none of its members is an error of its.
bool report_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    bool named);

// Reports the models of `path`, open as `fd`, when its last bytes say it
// is a zip archive; `*zip` tells whether they do.
bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip);

// True when the file open as `fd` is a zip archive, as its last bytes say.
bool is_zip(int fd);

// Changes the flags of each member of the PAK archive `path`, open for
// writing as `fd` and locked, that --member selects, in place.
bool change_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    const flags_change &change);
