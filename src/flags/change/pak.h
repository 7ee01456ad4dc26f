// Changing the models of a PAK archive in place, member by member.
#pragma once

#include <string>

#include "flags/change/expression.h"
#include "flags/read/model.h"
#include "flags/run/run.h"

// Changes the flags of each member of the PAK archive `path`, open for
// writing as `fd` and locked, that --member selects, in place, and reports
// each through the run: a member whose flags field would fall in the
// archive's header, its directory or another member (pak_field_refusal)
// is refused, and the others are still changed. Every member's header is
// read before any is written: when a read fails, none is, and the failure
// is told in the system's words.
bool change_and_report_pak(report_run *run, const std::string &path, int fd,
    const file_start &start, const set_change &change);
