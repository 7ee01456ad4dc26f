// The members of an archive that may be a studio model's texture file,
// by name, each with where it lies: made in one walk of the archive's
// directory before its models are reported or changed, so that a model's
// texture file is found wherever it lies in the archive, before or after
// the model.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "format/pak.h"
#include "format/zip.h"

// A member as the archive's directory gives it: a PAK's range, or a zip's
// entry and its number in the directory, from 0. The name of either lies
// in the index.
struct indexed_member {
	pak_member pak{};
	zip_member zip{};
	uint64_t entry = 0;
};

using member_index = std::map<std::string, indexed_member, std::less<>>;

// Adds the member to the index where its name may be a texture file's
// (may_be_texture_file).
void index_member(member_index *index, const pak_member &member);
void index_member(member_index *index, const zip_member &member, uint64_t entry);

// The member named `name`, or nullptr.
const indexed_member *indexed(const member_index &index, std::string_view name);

// The texture file of the studio model `model` of the archive
// (find_texture_file over the index): its member, and its name in `name`;
// nullptr where it is not there.
const indexed_member *texture_member(const member_index &index, std::string_view model,
    std::string *name);
