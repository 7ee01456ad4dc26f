// A model, wherever it lies (a model file, a member of a PAK or a zip
// archive): what its first bytes say of it, and its row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flags/run/run.h"
#include "format/census.h"
#include "format/mdl_header.h"
#include "format/reader.h"
#include "format/studio.h"

// The first bytes of a file or a member, which say what it is: a model's
// header, or the start of an archive.
struct file_start {
	unsigned char bytes[FIRST_BYTES_MOST];
	std::size_t size;
};

// Why the file or member `name` holds no model whose flags can be read, as
// the messages say it: `problem`, which read_mdl_header found in its
// `header`; for a format of no flags field, where the engines that take
// them elsewhere take them from (facts/engines.h).
std::string header_problem_text(header_problem problem, const mdl_header &header,
    std::string_view name);

// What a texture file named alone is, to a front end that shows every
// Half-Life model's textures with it (the page), where the command line
// says to ask for them.
inline constexpr char TEXTURE_FILE_SHOWN[] =
    "Half-Life texture file: its textures are shown with their model, which holds its name";

// Whether a header problem is one that a walk of a folder or an archive
// passes over: a studio model's texture file or sequence file, whose flags
// are no model's, and a model of a format of no flags field.
bool is_passed_over(header_problem problem);

// Reads the header of the model `member` of `file` (or of the file, when
// `member` is null) from its first bytes. False after telling the run why
// it is no model whose flags can be read.
// Where `passed_over` is given (a file found in a folder, a member of an
// archive), what is_passed_over says is passed over in silence: false,
// with `*passed_over` set. A texture file's textures are reported with its
// model.
bool check_model_header(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header, bool *passed_over = nullptr);

// Opens the file or member `name` that lies beside a model (its texture
// file), gives it to `use` and closes it: false where there is none.
using files_beside = std::function<bool(const std::string &name, const file_use &use)>;

// What went wrong with the textures of a model: a read that failed (in
// `failure`, as byte_reader says), or what the messages say (in `what`).
struct texture_fault {
	long long failure = 0;
	std::string what;
	// Where the textures are apart: their texture file is not there, or is
	// no texture file; its name.
	textures_from from = textures_from::OWN;
	std::string file;
};

// The textures of the studio model `header` of `file` (and `member`),
// from its own table, which `read` reads in its `size` bytes, or, where it
// has none, from its texture file, NAMET.mdl or NAMEt.mdl as the engines
// look for it, which `beside` opens; the name of that file in
// `texture_file`; with `count`, the pixels of index 255 of each counted.
// False, with why.
bool read_textures(std::string_view file, const std::string_view *member, const mdl_header &header,
    long long size, const byte_reader &read, const files_beside *beside,
    std::vector<studio_texture> *textures, std::string *texture_file, texture_fault *fault,
    bool count = false);

// What a change has read of a model before it writes, so that the row
// of the change is made from it and nothing is read again once the change
// is made: a studio model's textures (every one, their pixels counted for
// --check) and the name of the texture file they were read from (empty for
// the model's own); a Quake model's census, for the notes of --check.
struct model_read {
	bool textures_known = false;
	std::vector<studio_texture> textures;
	std::string texture_file;
	bool census_known = false;
	model_census census;
};

// Counts the skins and the shape of the model `header` of `file` (and
// `member`), at `place`, which `read` reads, for the notes of --check.
// False after telling the run that their deflated data is corrupt, or
// that a read failed, in the system's words, as a problem of `file`; or,
// where `unreadable` is given, setting it for the caller, who watches the
// reads of an archive, to tell.
bool check_census(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read, bool *unreadable,
    model_census *census);

// Reports a model whose header was read, of `file` (and `member`), found
// at `place`: its row, with its notes when --check asks for them, its
// skins read by `read` within its bytes (check_census), goes to the run.
// False when the notes make it a failure, or when its skins could not be
// read, and it has no row. With --textures, a studio model's textures are
// read from its own table, or from its texture file, which `beside` opens,
// by the name of a file beside `file` or of a member beside `member`;
// where they cannot be read, that is told, and the model has no row, but
// where its texture file is not there (or is none): the model keeps its
// row, without textures, and what kept them is told after it. What
// `known` holds is not read again.
bool report_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read,
    bool *unreadable = nullptr, const files_beside *beside = nullptr,
    const model_read *known = nullptr);
