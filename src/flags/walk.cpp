/*
 * Gathers the paths with a stack of folders still to read, so that depth costs heap and not call
 * stack: each folder read pushes its subfolders and adds its matching files.
 */
#include "flags/walk.h"

#include <algorithm>

#include "flags/folder.h"
#include "format/names.h"

std::vector<std::string> walk_folder(const std::string &root,
    const std::function<void(const std::string &path, const std::string &what)> &fail)
{
	std::vector<std::string> found, folders = { root };
	std::vector<folder_entry> entries;
	std::string error;
	while (!folders.empty()) {
		const std::string folder = folders.back();
		folders.pop_back();
		if (!read_folder(folder, &entries, &error)) {
			fail(folder, error);
			continue;
		}
		for (const auto &entry : entries) {
			const std::string path = path_in(folder, entry.name);
			if (entry.kind == entry_kind::FOLDER)
				folders.push_back(path);
			else if (entry.kind != entry_kind::LINKED_FOLDER &&
			    (ends_with_ignoring_case(entry.name, ".mdl") ||
				ends_with_ignoring_case(entry.name, ".pak")))
				found.push_back(path);
		}
	}
	// The stack gives folders last in, first out, so only this sort puts the paths in order.
	std::sort(found.begin(), found.end());
	return found;
}
