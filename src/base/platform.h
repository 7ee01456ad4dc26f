// The few services the programs need from the operating system beyond
// standard C++. One implementation per platform: platform_posix.cpp and
// platform_win32.cpp.
//
// Files are the C runtime's file descriptors, -1 for none. A call that
// fails leaves the reason in errno.
#pragma once

#include <cstddef>
#include <string>

// True when standard output is a terminal (then every print is flushed).
bool stdout_is_terminal();

// True when the terminal's character set is UTF-8, so that the inverted
// question mark of the about switch is shown as UTF-8 rather than byte 0xA8.
bool terminal_is_utf8();

// Opens an existing file for reading, in binary.
int open_input(const char *name);

// Closes `fd`; false when the close failed.
bool close_file(int fd);

// One read or write of the system: at most `size` bytes, where the file
// stands or at `offset`. Each gives the number of bytes moved (0 for a read
// at the end of the file), or -1; an interrupted call is retried. A
// positioned call on a file that cannot seek, such as a pipe, fails with
// errno ESPIPE. The loops that move every byte are in files.h.
long long read_some(int fd, void *buffer, std::size_t size);
long long read_some_at(int fd, void *buffer, std::size_t size, long long offset);
long long write_some(int fd, const void *buffer, std::size_t size);

// Copies as much of the rest of `in` to `out` as the kernel can copy by
// itself, file to file, from where each stands. The caller then copies
// whatever remains by reading and writing, which also reports any error.
void kernel_copy(int in, int out);

// Whether `name` leads to the very file open as `fd` (the same device and
// file number), whatever path, link or case leads there. UNKNOWN when the
// identity of either cannot be read; a name that leads to nothing is
// DIFFERENT.
enum class file_identity { DIFFERENT, SAME, UNKNOWN };
file_identity compare_files(int fd, const char *name);

// The output model of a rewrite, from its creation until it is complete or
// removed. Where the output name leads to a regular file with one link, or
// to nothing, in a folder that takes a new file, the new model is written
// into a temporary file beside that file and renamed over it when complete,
// so that the name holds the old model or the new one and never a part.
// Elsewhere (a device, a pipe, a file with several links, a folder that
// takes no new file) the output is written in place.
struct output_file {
	int fd = -1;		// open for writing
	std::string path;	// the file being written
	std::string final_path;	// what a temporary file becomes; empty in place
	bool replaces = false;	// the temporary file replaces a model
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

// The output model is complete: flushes it to the disk when it replaces a
// model, closes it and renames it over the output. False when any of that
// fails; what was written is then removed, and the output name holds what
// it held before.
bool commit_output(output_file *out);

// Closes the incomplete output model and removes it.
void discard_output(output_file *out);
