#include "flags/slots/tree.h"

#include <cstring>

#include "flags/facts/search.h"
#include "format/names.h"

namespace {

constexpr const char *MODEL_ENDINGS[] = { MODEL_ENDING, ".md3", ".md2", ".md5mesh", ".iqm",
	".md1" };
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
	std::size_t end = name.rfind('.');
	if (end == std::string_view::npos)
		return false;
	std::size_t digits = end;
	while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
		digits--;
	return digits < end && digits > 0 && name[digits - 1] == '_';
}

}  // namespace

bool is_tree_file_name(std::string_view name)
{
	if (equal_ignoring_case(name, REGISTERED_FILE) || ends_in_any(name, MODEL_ENDINGS))
		return true;
	if (!ends_in_any(name, IMAGE_ENDINGS))
		return false;
	const std::size_t slash = name.rfind('/');
	const std::string_view file = slash == std::string_view::npos ? name :
									name.substr(slash + 1);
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

std::string archive_path(const quake_tree &tree, int archive, std::string_view root, char separator)
{
	const tree_archive &a = tree.archives[archive];
	std::string path(root);
	if (!path.empty() && path.back() != separator && path.back() != '/')
		path += separator;
	if (a.folder >= 0)
		path += tree.folders[a.folder].name + separator;
	return path + a.name;
}

std::string path_of(const quake_tree &tree, int file, std::string_view root, char separator)
{
	const tree_file &f = tree.files[file];
	std::string path = f.archive >= 0 ? archive_path(tree, f.archive, root, separator) :
					    std::string(root);
	if (f.archive >= 0 && tree.archives[f.archive].kind != archive_kind::FOLDER)
		return path;
	if (!path.empty() && path.back() != separator && path.back() != '/')
		path += separator;
	if (f.archive < 0)
		path += tree.folders[f.folder].name + separator;
	for (char c : f.name)
		path += c == '/' ? separator : c;
	return path;
}

std::string shown_path(const quake_tree &tree, int file, std::string_view root, char separator)
{
	const tree_file &f = tree.files[file];
	if (f.archive >= 0 && tree.archives[f.archive].kind != archive_kind::FOLDER)
		return path_of(tree, file, root, separator) + ":" + f.name;
	return path_of(tree, file, root, separator);
}
