// The one way tevrin's messages are printed. Every message of tevrin goes to
// standard output; tevrin-flags writes its errors to standard error.
#pragma once

#if defined(__GNUC__)
#define PRINTF_LIKE(format_index, first_arg) \
	__attribute__((format(printf, format_index, first_arg)))
#else
#define PRINTF_LIKE(format_index, first_arg)
#endif

// Prints on standard output. The format is always a constant string; names
// are arguments. Standard output is flushed after each print when it is a
// terminal, so that every line is seen as it is printed.
PRINTF_LIKE(1, 2) void say(const char *format, ...);

// Prints on standard error, which is never buffered.
PRINTF_LIKE(1, 2) void say_error(const char *format, ...);
