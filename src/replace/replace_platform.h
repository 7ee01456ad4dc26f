// What each platform file provides for replacing a file (replace.h), and
// what only the output code calls: how the output name is to be written,
// the creation of a new file, the file's attributes, the flush and the
// rename, and the removal of what is being written when the program is
// interrupted.
#pragma once

#include <cstddef>

#include "base/system.h"

struct output_file;

// The characters that end a folder's name in a path.
extern const char PATH_SEPARATORS[];

// How an output name is to be written.
struct output_plan {
	enum { REFUSED, NEW, REPLACE, IN_PLACE } way = REFUSED;
	// NEW and REPLACE: the file the name leads to (a symbolic link
	// followed), beside which the temporary file is made.
	char target[PATH_SIZE] = {};
	// REPLACE: what the new file keeps of the old one, in the platform's
	// own terms.
	unsigned long long mode = 0, owner = 0, group = 0;
	// IN_PLACE: the file has other names, which a new file would part.
	bool shared = false;
};

// Decides how `name` is to be written: REFUSED (the reason in the
// platform's error) when it exists and may not be written, or when what it
// is cannot be told.
output_plan plan_output(const char *name);

// A number that differs from one run to the next, for temporary names.
unsigned long long name_seed();

// Creates the new file `path` for writing, with the permissions a new file
// gets (REPLACE: only the user's, until keep_attributes), exclusively.
enum class new_file { CREATED, EXISTS, REFUSED, FAILED };
// REFUSED: the folder takes no new file there (no permission, a name too
// long), so that the output may still be written in place.
new_file create_new_file(const char *path, bool replaces, int *fd);

// Gives the new file `fd` the mode, owner and group that `plan` keeps.
bool keep_attributes(int fd, const output_plan &plan);

// Creates or empties `name` and writes it in place; an interrupting signal
// removes it when it is a regular file.
bool open_in_place(const char *name, output_file *out);

// From now until stop_protecting, a program that is interrupted or ends
// before the output is complete leaves no part of it behind: the file
// `out` is writing, `path`, is removed (on POSIX by the signal handlers,
// on Windows by the system, which deletes it when its handle closes,
// however the program ends). A null `path` when nothing is to be removed:
// a device, a pipe. Until then, too, a file-size limit makes a write fail
// rather than end the program.
void protect(output_file *out, const char *path);

// The output is complete: closing it keeps it. False when that cannot be
// made so.
bool keep_when_closed(output_file *out);

// Ends the protection, removing what was being written when `remove` is
// true.
void stop_protecting(output_file *out, bool remove);

bool rename_over(const char *from, const char *to);

// Lets go of `*fd`, the file a rename is to replace, where the system
// cannot rename over a file that is open: on Windows it is closed, and -1
// left in it; on POSIX it stays open.
void release_before_rename(int *fd);
