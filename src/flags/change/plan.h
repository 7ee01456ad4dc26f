// Where a change of the flags of PAK members writes, for every front end:
// the command line writes there itself, the page hands the writes to the
// browser. One rule for both: a member whose flags field lies in the
// archive's header, its directory or another member is not written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flags/read/model.h"
#include "flags/read/pak.h"
#include "flags/read/reads.h"
#include "format/pak.h"

// A member a change selects: where it lies, and why its flags field may not
// be written (pak_field_refusal), or nullptr.
struct member_write {
	std::string name;
	pak_member member;  // its name is `name`, once the plan is made
	const char *refusal;
};

// Reads the directory of the PAK archive open as `fd`, whose first bytes
// are `start`, with `read`, and plans the write of each member that
// `wanted` selects, in the order of the directory. False, with why in
// `error`, when the directory cannot be read (a read that failed: `read`'s
// watch says so).
bool plan_pak_writes(int fd, const byte_reader &read, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error);
