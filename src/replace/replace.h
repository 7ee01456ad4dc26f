// Replacing a file whole: tevrin's output model, and a zip archive that
// tevrin-flags writes anew, from their creation until they are complete or
// removed. Where the name leads to a regular file with one link, or to
// nothing, in a folder that takes a new file, the new file is written into
// a temporary file beside that file and renamed over it when complete, so
// that the name holds the old file or the new one and never a part.
// Elsewhere (a device, a pipe, a file with several links, a folder that
// takes no new file) tevrin's output is written in place, and a zip
// archive is refused.
#pragma once

#include <cstddef>

#include "base/system.h"

struct output_file {
	int fd = -1;  // open for writing
	char path[PATH_SIZE] = {};  // the file being written
	char final_path[PATH_SIZE] = {};  // what a temporary file becomes; empty in place
	bool replaces = false;  // the temporary file replaces a model
	// Windows: the system deletes the file when it is closed, until it is
	// complete.
	bool deleted_when_closed = false;
};

// Opens the output model `name` for writing, a new file with the
// permissions fopen's "wb" would give it, or one that keeps the mode, owner
// and group of the model it replaces. Until commit_output or
// discard_output, an interrupting signal removes what is being written (in
// place, only a regular file), and a file-size limit makes a write fail
// rather than end the program. False, with nothing created or changed, when
// the output cannot be opened: an existing output that may not be written
// is refused, as fopen would refuse it.
bool create_output(const char *name, output_file *out);

// Why a file cannot be replaced whole: the system's reason (in errno); it
// is no file on a disk; it has other names, which a new file would part;
// its folder takes no new file.
enum class replace_refusal { SYSTEM, NOT_A_FILE, SHARED, FOLDER_REFUSES };

// Opens a new file to take the place of the existing file `name` leads to
// (a symbolic link followed) whole, with its mode, owner and group, as
// create_output does, and never in place: false, with why in `refusal`,
// when it cannot, with nothing created or changed.
bool create_replacement(const char *name, output_file *out, replace_refusal *refusal);

// The output model is complete: flushes it to the disk when it replaces a
// model, closes it and renames it over the output. False when any of that
// fails; what was written is then removed, and the output name holds what
// it held before. With `deferred`, interrupts wait from just before the
// rename (after the flush, which may take long) until the caller allows
// them, so that what it tells of the new file is told whole, as it
// succeeded or failed. With `replaced`, the caller's descriptor of the file
// that is replaced: where the system cannot replace a file that is open
// (Windows), it is closed just before the rename, and -1 left in it.
bool commit_output(output_file *out, deferred_interrupts *deferred = nullptr,
    int *replaced = nullptr);

// Closes the incomplete output model and removes it.
void discard_output(output_file *out);

// Writes into `name` (of `size` bytes) the name of a temporary file beside
// `path`, in its folder as `path` names it (each of `separators` ends a
// folder name): a dot, the last part of `path`, a dot and six letters and
// digits drawn from `seed`. A file left by a power cut is easy to
// recognise: ".OUT.MDL.x7Gq2k". False when the name does not fit.
bool temporary_name(const char *path, const char *separators, unsigned long long seed, char *name,
    std::size_t size);
