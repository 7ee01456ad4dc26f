// The output model of a rewrite, from its creation until it is complete or
// removed. Where the output name leads to a regular file with one link, or
// to nothing, in a folder that takes a new file, the new model is written
// into a temporary file beside that file and renamed over it when complete,
// so that the name holds the old model or the new one and never a part.
// Elsewhere (a device, a pipe, a file with several links, a folder that
// takes no new file) the output is written in place.
#pragma once

#include <cstddef>

// The longest path of an output or its temporary file, its end included.
inline constexpr std::size_t OUTPUT_PATH_SIZE = 4096;

struct output_file {
	int fd = -1;			// open for writing
	char path[OUTPUT_PATH_SIZE] = {};	// the file being written
	char final_path[OUTPUT_PATH_SIZE] = {};	// what a temporary file becomes; empty in place
	bool replaces = false;		// the temporary file replaces a model
};

// Opens the output model `name` for writing, a new file with the
// permissions fopen's "wb" would give it, or one that keeps the mode, owner
// and group of the model it replaces. Until commit_output or
// discard_output, an interrupting signal removes what is being written (in
// place, only a regular file), and a file-size limit makes a write fail
// rather than end the program. False, with nothing created or changed, when
// the output cannot be opened: an existing output that may not be written
// is refused, as fopen would refuse it. One file per platform implements
// it.
bool create_output(const char *name, output_file *out);

// The output model is complete: flushes it to the disk when it replaces a
// model, closes it and renames it over the output. False when any of that
// fails; what was written is then removed, and the output name holds what
// it held before.
bool commit_output(output_file *out);

// Closes the incomplete output model and removes it.
void discard_output(output_file *out);
