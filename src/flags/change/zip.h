// Changing the models of a zip archive (PK3, PK4, KPF, ZIP): a zip cannot
// change in place, as a deflated member's size changes with its data, so
// the archive is written anew beside itself and renamed over itself, or
// left as it is (format/zip_rewrite.h says what is kept of it).
#pragma once

#include <string>

#include "flags/change/expression.h"
#include "flags/run/run.h"

// Changes the flags of each model member of the zip archive `path`, open
// for writing as `fd` and locked, that --member selects, and reports each
// through the run: each member is read whole
// and checked (its CRC-32 and size against the directory) first, and one
// that is at fault is refused while the others are still changed. When a
// value changes, the archive is replaced whole; when none does, or any
// read of it failed (which is told in the system's words), it is left as
// it is. Each member selected then gets its row. Where the system cannot
// replace a file that is open (Windows), `*fd` is closed before the
// archive is replaced, and -1 left in it.
bool change_and_report_zip(report_run *run, const std::string &path, int *fd,
    const set_change &change);
