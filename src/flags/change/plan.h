// Where a change of the flags of PAK members writes, for every front end:
// the command line writes there itself, the page hands the writes to the
// browser. One rule for both: a member whose flags field lies in the
// archive's header, its directory or another member is not written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flags/change/expression.h"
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
// Every member's range is kept in `ranges` where it is given, and every
// member given to `each`, for a change that writes elsewhere than the
// members' flags fields.
bool plan_pak_writes(int fd, const byte_reader &read, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error, pak_ranges *ranges = nullptr,
    const std::function<void(const pak_member &)> *each = nullptr);

// A word that a change writes: where it lies, from the start of the file
// or member that holds it; the value it has, and the value it gets.
struct word_write {
	long long offset;
	uint32_t old_value, value;
};

// The words `change` writes in the model whose header is `header`: its
// flags field; or, where the change is of textures, the flags of each of
// `textures` (those selected, read from the file that holds them). None
// where no value changes. False, with why in `refusal`, where the change
// cannot be made: a name of the change that this kind of word does not
// have, textures asked of a Quake model, or a bit that makes an engine
// read what the model does not hold (studio_unsafe_bits) that was not set
// already.
bool plan_word_writes(const set_change &change, const mdl_header &header,
    const std::vector<studio_texture> &textures, std::vector<word_write> *writes,
    std::string *refusal);
