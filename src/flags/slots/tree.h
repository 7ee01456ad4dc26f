// What a Quake folder holds that the engines may load for a model's name:
// its game folders ("id1", the mods), the files of each that a model's
// name may lead to (models, replacement models, skin images, and the
// registered game's gfx/pop.lmp), loose at any depth or in the archives at
// the top of the folder, and the Quake folder's own archives (an engine's
// quakespasm.pak, the rerelease's QuakeEX.kpf). Names are kept as they
// are on the disk or in the archive's directory, case and all; of each
// model, what its header says. A front end makes one (flags/find/
// quake_folder.h from the disk, the page from the files it is given) and
// slots.h answers from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/mdl_header.h"

// An archive: a PAK, a zip (PK3, PK4, KPF, ...), or a folder read as one
// (NAME.pk3dir).
enum class archive_kind { PAK, ZIP, FOLDER };

struct tree_archive {
	std::string name;  // in its folder, as it is there: "pak0.pak"
	int folder = -1;  // of the tree's folders; -1 for the Quake folder's own
	archive_kind kind = archive_kind::PAK;
	bool empty = false;  // a PAK of no member
	bool registered = false;  // it holds gfx/pop.lmp
	std::string problem;  // why it could not be read, or nothing
};

// A game folder, as the Quake folder lists it: "id1", or "ID1".
struct tree_folder {
	std::string name;
	bool registered = false;  // it holds gfx/pop.lmp, loose
};

// What a model's first bytes say of it, and of its skins: where they were
// read (`read`), the problem its header has (NONE for a model of flags),
// its format, its flags, its count of skins.
struct copy_header {
	bool read = false;
	header_problem problem = header_problem::NOT_A_MODEL;
	const model_format *format = nullptr;
	const flagless_format *flagless = nullptr;
	uint32_t flags = 0;
	int32_t skins = 0;
};

// A file: loose in the folder `folder` (at any depth), or a member of the
// archive `archive` (which names its folder).
struct tree_file {
	std::string name;  // '/' between folders, as it is there: "progs/Missile.mdl"
	int folder = -1;
	int archive = -1;
	copy_header header;  // of a model or a replacement model
	// Where a member lies, as its archive's directory gives it: a PAK's
	// range; a zip's local header, its sizes, its method and its CRC-32.
	uint64_t offset = 0, length = 0, uncompressed = 0;
	uint32_t crc = 0;
	uint16_t method = 0, zip_flags = 0;
};

struct quake_tree {
	std::vector<tree_folder> folders;
	std::vector<tree_archive> archives;
	std::vector<tree_file> files;
	// The loose files' names are found in any case, as on Windows and
	// macOS; on Linux a name matches its own case alone.
	bool names_ignore_case = false;
};

// Whether a file of this name is one the engines may load for a model's
// name, and so of a tree: a model, a replacement model (.md3, .md2,
// .md5mesh, .iqm, FTE's .md1), a skin image named after a model
// ("progs/missile.mdl_0.tga", or the "progs/missile_0.tga" that no engine
// reads), a .skin file, or the registered game's file.
bool is_tree_file_name(std::string_view name);

// Whether it is one of a model or a replacement model, whose header a tree
// holds.
bool is_tree_model_name(std::string_view name);

// Whether an archive of this name, at the top of a game folder, may be one
// an engine reads: a .pak, or a zip kind of some engine's (search.h).
bool is_tree_archive_name(std::string_view name);
bool is_tree_archive_folder_name(std::string_view name);

// Where `file` lies as the command line names it, under the Quake folder
// `root` as it was given, with `separator` between folders: the loose
// file's path, or its archive's; and its name as the rows show it, PATH
// or ARCHIVE:MEMBER.
std::string path_of(const quake_tree &tree, int file, std::string_view root, char separator);
std::string archive_path(const quake_tree &tree, int archive, std::string_view root,
    char separator);
std::string shown_path(const quake_tree &tree, int file, std::string_view root, char separator);

// The same appended to `out`, a piece at a time (the names, the
// separators), each as `append` gives it: as it is, escaped for a line, or
// as a terminal shows it.
using piece_append = void (*)(std::string *out, std::string_view piece);
void append_shown_path(std::string *out, const quake_tree &tree, int file, std::string_view root,
    char separator, piece_append append);
