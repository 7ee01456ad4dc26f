// The one way the programs print. Every message of tevrin goes to standard
// output; tevrin-flags writes its errors to standard error.
#pragma once

#include <cstdarg>

#if defined(__GNUC__)
#define PRINTF_LIKE(format_index, first_arg) \
	__attribute__((format(printf, format_index, first_arg)))
#else
#define PRINTF_LIKE(format_index, first_arg)
#endif

// Prints on standard output, written at once, so that a terminal shows
// each print as it is made. The format is always a constant string; names
// are arguments. False when the text could not be written: a report that
// is lost is no success.
PRINTF_LIKE(1, 2) bool say(const char *format, ...);

// The same on the file `fd` (2 for standard error), for a print function
// of its own.
PRINTF_LIKE(2, 0) bool say_on(int fd, const char *format, va_list args);
