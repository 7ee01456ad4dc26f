// The program-wide streams and the one way messages are printed.
#include "tevrin.h"

#include <cstdarg>

#include "platform.h"

FILE *input_file;
FILE *output_file;

void say(const char *format, ...)
{
	va_list args;

	va_start(args, format);
	vprintf(format, args);
	va_end(args);
	if (stdout_is_terminal())
		fflush(stdout);
}
