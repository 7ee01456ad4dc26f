// Constants and program-wide state shared by every part of tevrin.
#pragma once

#include <cstddef>
#include <cstdio>

// The flag byte is the low byte of the little-endian 32-bit flags field of
// the Quake MDL header, at offset 76 from the start of the file.
inline constexpr long FLAG_OFFSET = 76;

// Model names follow the 8.3 convention: at most 12 bytes, ending in ".MDL".
inline constexpr std::size_t MAX_NAME_LENGTH = 12;
inline constexpr char MODEL_EXTENSION[] = ".MDL";

// "/?" asks for help; "/" and the code page 437 inverted question mark
// (byte 0xA8) for the about screen. The same character in UTF-8, and in
// the Windows ANSI code page and Latin-1, is recognised too.
inline constexpr char HELP_SWITCH[] = "/?";
inline constexpr char ABOUT_SWITCH[] = "/\xA8";
inline constexpr char ABOUT_SWITCH_UTF8[] = "/\xC2\xBF";
inline constexpr char ABOUT_SWITCH_ANSI[] = "/\xBF";

// The input model, opened by the entry, and the output model, created only
// by prepare_output. Both are closed by the body of the mode.
extern FILE *input_file;
extern FILE *output_file;

// Prints a message on standard output, where every message of the program
// goes. The format is always a constant string; names are arguments.
// Standard output is flushed after each print when it is a terminal.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void say(const char *format, ...);
