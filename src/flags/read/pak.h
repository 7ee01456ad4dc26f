// The members of a PAK archive: its directory read a block at a time, and
// each model it selects reported. Changing them is change/pak.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "flags/run/run.h"
#include "format/pak.h"

// Where a PAK's directory is, and how large the archive is.
struct pak_layout {
	uint32_t offset, length;
	long long size;
};

// Reads the directory of the PAK archive open as `fd`, whose first bytes
// are `start`, a block at a time with `read`, and gives `check` every member, then
// `visit` every member: a bad directory gives its error and no member to
// `visit`, in the memory of one block whatever length the archive claims
// for it. `visit` may stop the walk by giving false. False, with what is
// wrong in `error` (the system's words for a read that failed); true once
// every member has been visited, or `visit` stopped.
bool for_each_pak_member(int fd, const byte_reader &read, const file_start &start,
    const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error);

// Reads the first bytes of the member `member` of the PAK `path` open as
// `fd`, its header. False after telling the run why it cannot, or when the
// read failed: `watch` notes that, for the caller to tell.
bool check_member_start(report_run *run, const std::string &path, int fd, read_watch *watch,
    const pak_member &member, file_start *start);

// Where the model of a PAK member lies: its range of the archive.
model_place place_of(const pak_member &member);

// Reports the models of the PAK archive `path` open as `fd`, whose first
// bytes are `start`. With `named` (it was named on the command line), a
// --member pattern that selects none of its members is an error of its.
// A read that fails ends the report of the archive.
bool report_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    bool named);
