// A studio model's textures: its table of texture records, and the
// texture file that holds them for a model that has none of its own
// (format/studio_header.h says where they lie).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/reader.h"
#include "format/studio_header.h"

// One texture of a studio model, as its record has it.
struct studio_texture {
	std::string name;  // up to its first zero byte
	uint32_t flags = 0;
	int32_t width = 0, height = 0, index = 0;
	long long record = 0;  // where its record starts in its file
	// Its pixels of palette index 255, once counted (count_see_through);
	// -1 where they were not, or lie outside the file.
	long long see_through = -1;
};

// Where a studio model's textures were found: in its own table, in its
// texture file; or not, its texture file not there, or no texture file.
enum class textures_from { OWN, TEXTURE_FILE, MISSING, NOT_A_TEXTURE_FILE };

// Why a texture table cannot be read: a negative count, or the table (or
// a part of it) outside the file's `size` bytes.
enum class table_problem { NONE, NEGATIVE_COUNT, OUTSIDE };
table_problem texture_table_problem(const studio_header &header, long long size);

// Reads the texture table of `header` with `read`, in one read: false,
// with why as a message says it in `error` (and READ_FAILED or
// READ_CORRUPT in `*failure` where the read itself failed), when it
// cannot be.
bool read_texture_table(const byte_reader &read, const studio_header &header, long long size,
    std::vector<studio_texture> *textures, std::string *error, long long *failure);

// Counts the pixels of index 255 of each texture of `textures`, which
// `read` reads in the `size` bytes of the file that holds them, a block at
// a time. False where a read failed (READ_FAILED or READ_CORRUPT in
// `*failure`); a texture whose pixels lie outside the file keeps -1.
bool count_see_through(const byte_reader &read, long long size,
    std::vector<studio_texture> *textures, long long *failure);

// Whether the file or member named `name` may be a texture file: its name
// ends in "t.mdl", in any case.
bool may_be_texture_file(std::string_view name);

// The name of the texture file of the studio model named `model` (a path,
// or a member's name): the name with its last four characters (".mdl")
// replaced by "T.mdl", or by "t.mdl" with `lower`.
std::string texture_file_name(std::string_view model, bool lower = false);

// The texture file of the studio model named `model`, as the engines look
// for it: NAMET.mdl, then NAMEt.mdl, the first that `there` finds; an
// empty name where neither is.
std::string find_texture_file(std::string_view model,
    const std::function<bool(const std::string &name)> &there);
