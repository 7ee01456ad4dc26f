// The members of a PAK archive: each model its directory lists that the
// run selects, reported (format/pak.h walks the directory). Changing them
// is change/pak.h.
#pragma once

#include <string>

#include "flags/read/members.h"
#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "flags/run/run.h"
#include "format/pak.h"

// Reads the first bytes of the member `member` of the PAK `path` open as
// `fd`, its header. False after telling the run why it cannot, or when the
// read failed: `watch` notes that, for the caller to tell.
bool check_member_start(report_run *run, const std::string &path, int fd, read_watch *watch,
    const pak_member &member, file_start *start);

// Where the model of a PAK member lies: its range of the archive.
model_place place_of(const pak_member &member);

// The directory of the PAK archive open as `fd`, whose first bytes are
// `start`, walked as for_each_pak_member walks it, reading with `read`
// (the system's words in `error` where its size cannot be known).
bool walk_pak(int fd, const byte_reader &read, const file_start &start,
    const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error);

// A reader of the member `member` of an archive that `read` reads, within
// its bytes.
byte_reader pak_member_reader(const byte_reader &read, const pak_member &member);

// Reports the models of the PAK archive `path` open as `fd`, whose first
// bytes are `start`. With `named` (it was named on the command line), a
// --member pattern that selects none of its members is an error of its.
// A read that fails ends the report of the archive.
bool report_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    bool named);
