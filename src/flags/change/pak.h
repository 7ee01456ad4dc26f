// Changing the models of a PAK archive in place, member by member.
#pragma once

#include <string>

#include "flags/change/expression.h"
#include "flags/read/model.h"
#include "flags/run/run.h"

// Changes the flags of each member of the PAK archive `path`, open for
// writing as `fd` and locked, that --member selects, in place: a member
// whose flags field would fall in the archive's header, its directory or
// another member is refused, and the others are still changed.
bool change_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    const flags_change &change);
