// The few services tevrin needs from the operating system beyond standard C++.
// One implementation per platform: platform_posix.cpp, platform_win32.cpp.
#pragma once

#include <cstdio>

// True when standard output is a terminal (then every print is flushed).
bool stdout_is_terminal();

// True when the terminal's character set is UTF-8, so that the inverted
// question mark of the about switch is shown as UTF-8 rather than byte 0xA8.
bool terminal_is_utf8();

// True when `name` leads to the very file that `stream` has open (the same
// device and file number), whatever path, link or case leads there.
bool same_file(FILE *stream, const char *name);

// Creates the output model, or empties an existing one, for binary writing.
FILE *create_output(const char *name);

// Once the output model is created: remember it as incomplete, so that
// discard_output, or an interrupting signal, removes it. Only a regular file
// is ever removed; a device or pipe behind the name is left alone.
void protect_output(FILE *stream, const char *name);

// Removes the incomplete output model remembered by protect_output.
void discard_output();

// The output model is complete: forget it.
void keep_output();

// Copies as much of the rest of `in` to `out` as the kernel can copy by
// itself, file to file. Both streams are unbuffered. The caller then copies
// whatever remains by reading and writing, which also reports any error.
void kernel_copy(FILE *in, FILE *out);
