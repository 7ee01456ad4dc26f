// A change of the flags, planned as a value before anything is written,
// for every front end: the command line carries a plan out under the
// file's lock, the page hands its writes to the browser. A plan says what
// will be written where (each word at its offset, in the model or in its
// texture file; each zip member's new data and CRC-32), what is refused
// and why, and where each model's textures live.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flags/change/expression.h"
#include "flags/read/members.h"
#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "format/inflate.h"
#include "format/pak.h"
#include "format/zip_data.h"
#include "format/zip_rewrite.h"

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

// The header and textures of a model as `writes` leave them: the words at
// its flags field's offset, or at a texture's, give it their values.
void apply_words(const std::vector<word_write> &writes, bool of_textures, mdl_header *header,
    std::vector<studio_texture> *textures);

// A member a change of a PAK archive selects: where it lies, and why its
// flags field may not be written (pak_field_refusal), or nullptr.
struct member_write {
	std::string name;
	pak_member member;  // its name is `name`, once the plan is made
	const char *refusal;
};

// Plans the write of each member of the PAK archive of `size` bytes that
// `read` reads, whose first bytes are `start`, that `wanted` selects, in
// the order of the directory. False, with why in `error`, when the
// directory cannot be read (a read that failed: `read`'s watch says so).
// Every member's range is kept in `ranges` where it is given, and every
// member given to `each`, for a change that writes elsewhere than the
// members' flags fields.
bool plan_pak_writes(const byte_reader &read, long long size, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error, pak_ranges *ranges = nullptr,
    const std::function<void(const pak_member &)> *each = nullptr);

// A studio model's texture file, where a change of its textures writes:
// its name, a reader of its bytes and their count.
struct texture_source {
	std::string name;
	byte_reader read;
	long long size = 0;
};

// Why a word may not be written where it lies (in an archive whose members
// overlap), given whether it lies in the texture file and where in its
// file or member; nullptr where it may.
using field_refusal = std::function<const char *(bool in_texture_file, long long field)>;

// The change of one model where it lies, in a model file or a PAK member:
// the words it writes, from the start of the model or, for its textures
// apart, of its texture file; and what its row is made of once they are
// written (its header and textures as they then are, its census).
struct in_place_plan {
	std::vector<word_write> writes;
	bool in_texture_file = false;
	mdl_header header;
	model_read known;
};

// Plans the change `change` of the model of `file` (and `member`) whose
// header is `header`, at `place`, which `read` reads: its textures read
// from it, from `home` (the texture file a change of them writes in), or
// from the texture file `beside` opens; its census for --check. False
// after telling the run why it cannot be made; nothing is then to be
// written.
bool plan_in_place(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read,
    const set_change &change, const texture_source *home, const files_beside *beside,
    const field_refusal *refuse, in_place_plan *plan);

// A member of a zip archive that a change reads: a model chosen, or a
// texture file that a model's change writes in (which has no row of its
// own). Its entry and local header as plan_zip_rewrite found them, with
// its new CRC-32 once planned; a model's header with the flags it is to
// have; the words written in it, none where no value changes.
struct zip_member_plan {
	zip_change change;
	mdl_header header;
	std::vector<word_write> writes;
	bool row = true;
};

// What a zip change makes of each model chosen: given its member, its
// header and, where `textures` asks for them, a studio model's textures
// (from the model or its texture file), the words it writes there. False,
// with why, where it is refused.
struct zip_words {
	std::function<bool(const mdl_header &header)> textures;
	std::function<bool(const zip_change &member, const mdl_header &header,
	    const std::vector<studio_texture> &textures, std::vector<word_write> *writes,
	    std::string *why)>
	    words;
};

// Why a member of a zip change is refused: as a message says it, and
// whether it is of its textures (which --texture patterns may have
// selected).
using zip_refusal =
    std::function<void(const zip_change &member, const std::string &why, bool of_textures)>;

// What becomes of each member's new data as a zip change is planned:
// `start` is told of a member whose data changes, `take` is given its new
// data a piece at a time, `finish` gives the size it is to be kept in (its
// bytes deflated, or not). Each false, with why, when it fails.
struct new_data_sink {
	std::function<bool(const zip_change &member, std::string *why)> start;
	std::function<bool(const unsigned char *bytes, std::size_t size, std::string *why)> take;
	std::function<bool(uint64_t *kept_size, std::string *why)> finish;
};

// Plans the change of the members `plan.changes` of the zip archive that
// `read` reads, watched by `watch`: of those `chosen` names, their
// headers (a file that is no model is refused, a studio model's texture or
// sequence file passed over), their textures where `rules` asks for them
// (from the member's own table, or from its texture file among the others,
// found in `texture_files`), their words; and, where they change, their
// data checked against its CRC-32 and size, and what it becomes, given to
// `made`. A texture file's words are those its models' changes write in
// it. Each member refused goes to `refused`, and the others are still
// planned. Into `members`, in the order of the archive, every member that
// is written or told; `plan.changes` keeps those that change, each with
// its new CRC-32 and size. False when a read of the archive failed: `watch`
// says why.
bool plan_zip_members(const byte_reader &read, const read_watch &watch, zip_plan *plan,
    const std::function<bool(std::string_view name)> &chosen, const member_index &texture_files,
    const zip_words &rules, const zip_refusal &refused, inflation *stream,
    const new_data_sink &made, std::vector<zip_member_plan> *members);
