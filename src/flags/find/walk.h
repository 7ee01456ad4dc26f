// The walk through a folder that -r asks for.
#pragma once

#include <functional>
#include <string>

#include "flags/find/folder.h"

// What the walk finds, as it finds it.
struct walk_visitor {
	// The names of the files the walk gives: those `takes` takes, or,
	// where it is not given, those that end as GAME_FILE_ENDINGS
	// (format/names.h) say, in any case.
	std::function<bool(const std::string &name)> takes;
	// Such a file (a link to one, or anything else of such a name), in the
	// folder `in`, shown as `path`.
	// `listed` is what the folder's listing says it is.
	std::function<void(const folder &in, const std::string &name, const std::string &path,
	    entry_kind listed)>
	    file;
	// A folder that cannot be opened or read, with the system's message.
	std::function<void(const std::string &path, const std::string &what)> fail;
};

// Walks the folder `root`, shown as `root_path`, to any depth, and gives
// `visit` what it finds in the byte order of the paths it shows (a
// folder's name sorts as if the separator followed it). It holds only the
// entries of the folders between `root` and the one it is in, and one open
// folder each. A link to a folder is not followed, nor a folder that is one
// of those it is in (a loop of mounts, or a link the system does not show
// as one), so that it cannot go round in a circle.
void walk_folder(const folder &root, const std::string &root_path, const walk_visitor &visit);
