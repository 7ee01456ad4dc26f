// What tevrin-flags needs of the system to open its files and walk its
// folders. One implementation per platform: folder_posix.cpp and
// folder_win32.cpp. (The page is given its files by the browser, and
// needs none of this.)
//
// A file is opened first and asked what it is afterwards, so that what is
// checked is what is read: a name that changes between a look and an open
// cannot lead the program to a pipe it would wait on, or through a link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What an open file, or an entry of a folder, is. A LINK is a symbolic
// link (or, on Windows, a junction) that the listing of its folder shows
// as one; opening it follows it. UNKNOWN: the listing did not say.
enum class entry_kind { FILE, FOLDER, LINK, DEVICE, OTHER, UNKNOWN };

// A folder open for a walk. On POSIX its descriptor, through which what is
// in it is opened, so that a path may be of any length and a folder that
// is swapped for a link meanwhile is not followed; on Windows its path.
// `device` and `number` tell it from every other folder.
struct folder {
	int fd = -1;
	std::string path;
	uint64_t device = 0, number = 0;
};

struct folder_entry {
	std::string name;
	entry_kind kind;
};

// A file that has been opened: its descriptor (-1 for a folder opened for
// writing, which cannot be), and what it is.
struct opened_file {
	int fd = -1;
	entry_kind kind = entry_kind::OTHER;
};

// Opens `name` in the folder `in`, or `name` as a path when `in` is null,
// for reading, or for reading and writing with `update`: a link is
// followed, a pipe or a device is not waited on. Gives what it opened:
// FILE (a file on a disk), FOLDER, DEVICE or OTHER (a pipe, a socket).
// Where the listing of the folder said the entry is a FILE (`listed`), it
// is not asked again: a pipe swapped in since then is still not waited on,
// and its first read fails (ESPIPE). False, with the system's message in
// `error`, when nothing was opened.
bool open_in_folder(const folder *in, const std::string &name, bool update, opened_file *out,
    std::string *error, entry_kind listed = entry_kind::UNKNOWN);

// Opens the folder `name` in `in` (whose path the walk shows as `path`),
// never through a link: false when it is a link (`*linked` true), or
// cannot be opened (the system's message in `error`).
bool open_folder(const folder *in, const std::string &name, const std::string &path, folder *out,
    bool *linked, std::string *error);

// The folder `path` of the command line, opened by open_in_folder as
// `file`, which it takes over.
bool folder_of(opened_file *file, const std::string &path, folder *out, std::string *error);

void close_folder(folder *f);

// The entries of `f`, "." and ".." left out, each with what the listing
// says it is; where it says nothing, what the entry itself is, its link not
// followed. False, with the system's message in `error`.
bool read_folder(const folder &f, std::vector<folder_entry> *entries, std::string *error);

// Makes `*path`, a folder's, the path of `name` in that folder, with
// FOLDER_SEPARATOR (base/platform.h) between the two.
void append_to_path(std::string *path, const std::string &name);
