#include "flags/walk.h"

#include <algorithm>
#include <cstring>

#include "flags/folder.h"

bool has_extension(const std::string &name, const char *extension)
{
	const std::size_t length = strlen(extension);
	if (name.size() < length)
		return false;
	for (std::size_t i = 0; i < length; i++) {
		char c = name[name.size() - length + i];
		if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != extension[i])
			return false;
	}
	return true;
}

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
			else if (entry.kind != entry_kind::LINKED_FOLDER && (has_extension(entry.name, ".mdl") || has_extension(entry.name, ".pak")))
				found.push_back(path);
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}
