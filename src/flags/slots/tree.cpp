/*
 * Decides by name alone which files and archives of a Quake folder belong in the tree, and builds
 * the paths by which they are shown or opened. The name tests ignore case and read nothing but the
 * text. The path builders form one chain: a file's path begins with that of its archive or game
 * folder, which begins with the root, and each piece goes through the append function handed down,
 * so one walk serves both plain strings and a caller's own way of writing pieces.
 */
#include "flags/slots/tree.h"

#include <cstring>

#include "flags/facts/search.h"
#include "format/names.h"

namespace {

constexpr const char *MODEL_ENDINGS[] = { MODEL_ENDING, ".md3", ".md2", ".md5mesh", ".iqm",
	MD1_ENDING };
// Every ending an engine's skin names end in (facts/search.h), and the
// .skin files.
constexpr const char *IMAGE_ENDINGS[] = { ".tga", ".png", ".jpg", ".jpeg", ".pcx", ".dds", ".ktx",
	".lmp", ".skin" };

bool ends_in_any(std::string_view name, std::span<const char *const> endings)
{
	for (const char *ending : endings)
		if (ends_with_ignoring_case(name, ending))
			return true;
	return false;
}

// Whether the part of `name` before its ending ends in "_" and a number:
// "missile_0" of "progs/missile_0.tga".
bool numbered_stem(std::string_view name)
{
	// For "missile_0.tga" `end` is 9 and `digits` stops at 8, with "_" at 7, so it matches.
	// "missile.tga" has no digits, and "0.tga" has nothing before them; both fail.
	std::size_t end = name.rfind('.');
	if (end == std::string_view::npos)
		return false;
	std::size_t digits = end;
	while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
		digits--;
	return digits < end && digits > 0 && name[digits - 1] == '_';
}

}  // namespace

bool is_tree_model_name(std::string_view name)
{
	return ends_in_any(name, MODEL_ENDINGS);
}

bool is_tree_file_name(std::string_view name)
{
	if (equal_ignoring_case(name, REGISTERED_FILE) || ends_in_any(name, MODEL_ENDINGS))
		return true;
	if (!ends_in_any(name, IMAGE_ENDINGS))
		return false;
	// An image ending is not enough: the name must also look like a skin's. Folders are cut off
	// first, so that ".mdl_" in a folder's name does not count.
	const std::size_t slash = name.rfind('/');
	const std::string_view file = slash == std::string_view::npos ? name :
									name.substr(slash + 1);
	// Adding to `i`, not subtracting from the unsigned size, keeps a name shorter than five
	// characters from wrapping round.
	for (std::size_t i = 0; i + 5 <= file.size(); i++)
		if (equal_ignoring_case(file.substr(i, 5), ".mdl_"))
			return true;
	return numbered_stem(file);
}

bool is_tree_archive_name(std::string_view name)
{
	if (ends_with_ignoring_case(name, PAK_ENDING))
		return true;
	for (const search_fact &f : search_facts())
		for (const char *zip : f.zips)
			if (zip != nullptr && ends_with_ignoring_case(name, zip))
				return true;
	return false;
}

bool is_tree_archive_folder_name(std::string_view name)
{
	return ends_with_ignoring_case(name, ".pk3dir");
}

namespace {

void plain(std::string *out, std::string_view piece)
{
	out->append(piece);
}

// The Quake folder, and the separator after it where it has none.
void append_root(std::string *out, std::string_view root, char separator, piece_append append)
{
	append(out, root);
	// An empty root gets no separator, so the path stays relative. A root ending in "/" is left
	// alone even where `separator` is another character.
	if (!root.empty() && root.back() != separator && root.back() != '/')
		append(out, std::string_view(&separator, 1));
}

void append_archive(std::string *out, const quake_tree &tree, int archive, std::string_view root,
    char separator, piece_append append)
{
	const tree_archive &a = tree.archives[archive];
	append_root(out, root, separator, append);
	if (a.folder >= 0) {
		append(out, tree.folders[a.folder].name);
		append(out, std::string_view(&separator, 1));
	}
	append(out, a.name);
}

// The path of the file `file`, and with `member` its member's name after
// its archive's path and a colon.
void append_file(std::string *out, const quake_tree &tree, int file, std::string_view root,
    char separator, piece_append append, bool member)
{
	const tree_file &f = tree.files[file];
	// An archive of kind FOLDER is a directory, so the path goes on through it to the file. For
	// other kinds it stops at the archive, as in "id1/pak0.pak", or
	// "id1/pak0.pak:progs/missile.mdl" with `member`, the name keeping its slashes.
	const bool in_archive = f.archive >= 0 &&
	    tree.archives[f.archive].kind != archive_kind::FOLDER;
	if (f.archive >= 0) {
		append_archive(out, tree, f.archive, root, separator, append);
		if (in_archive) {
			if (member) {
				append(out, ":");
				append(out, f.name);
			}
			return;
		}
		append(out, std::string_view(&separator, 1));
	} else {
		append_root(out, root, separator, append);
		append(out, tree.folders[f.folder].name);
		append(out, std::string_view(&separator, 1));
	}
	std::string_view name = f.name;
	for (std::size_t slash; (slash = name.find('/')) != std::string_view::npos;) {
		append(out, name.substr(0, slash));
		append(out, std::string_view(&separator, 1));
		name.remove_prefix(slash + 1);
	}
	append(out, name);
}

}  // namespace

std::string archive_path(const quake_tree &tree, int archive, std::string_view root, char separator)
{
	std::string path;
	append_archive(&path, tree, archive, root, separator, plain);
	return path;
}

std::string path_of(const quake_tree &tree, int file, std::string_view root, char separator)
{
	std::string path;
	// Without the member's name, all files in one packed archive give the same path.
	append_file(&path, tree, file, root, separator, plain, false);
	return path;
}

std::string shown_path(const quake_tree &tree, int file, std::string_view root, char separator)
{
	std::string path;
	append_file(&path, tree, file, root, separator, plain, true);
	return path;
}

// Adds to what `out` already holds. `append` gets separators and the colon as pieces of their own.
void append_shown_path(std::string *out, const quake_tree &tree, int file, std::string_view root,
    char separator, piece_append append)
{
	append_file(out, tree, file, root, separator, append, true);
}
