// The one way the programs print: a message is formatted from a constant
// format, its names as arguments, and written at once with one call, so
// that a terminal shows each print as it is made. Every message of tevrin
// goes to standard output; tevrin-flags writes its reports there and what
// went wrong to standard error.
#pragma once

#include <cstddef>

#if defined(__GNUC__)
#define PRINTF_LIKE(format_index, first_arg) \
	__attribute__((format(printf, format_index, first_arg)))
#else
#define PRINTF_LIKE(format_index, first_arg)
#endif

// Prints on standard output. False when the text could not be written: a
// report that is lost is no success.
PRINTF_LIKE(1, 2) bool say(const char *format, ...);

// Prints on standard error.
PRINTF_LIKE(1, 2) bool say_error(const char *format, ...);

// Writes lines already made, `size` bytes of them, on standard output: a
// block of a report, gathered so that a long report takes few writes.
bool print_block(const char *text, std::size_t size);
