// What the walk through folders needs from the operating system. One
// implementation per platform: folder_posix.cpp, folder_win32.cpp.
#pragma once

#include <string>
#include <vector>

enum class entry_kind { MISSING, FILE, FOLDER, LINKED_FOLDER, DEVICE, OTHER };

struct folder_entry {
	std::string name;
	entry_kind kind;
};

// What `path` is, a link followed: a file (regular, on a disk), a folder,
// a device (on Windows, any name the system keeps for one), something else
// (a pipe), or nothing. With `error`, why it is MISSING: the system's
// message.
entry_kind kind_of(const std::string &path, std::string *error);

// The entries of the folder `path`, "." and ".." left out: files (or
// links to files), folders, links to folders (symbolic links, and
// junctions on Windows, which a walk does not follow, so that it cannot go
// round in a circle) and other things. A folder with another kind of
// reparse point (a cloud file's placeholder) is a folder. False, with the
// system's message in `error`.
bool read_folder(const std::string &path, std::vector<folder_entry> *entries, std::string *error);

// The path of `name` in the folder `folder`.
std::string path_in(const std::string &folder, const std::string &name);

// The message of the system for the error that the last call reported.
std::string system_message();
