#include "base/print.h"

#include <cstdarg>
#include <cstdio>

#include "base/platform.h"

void say(const char *format, ...)
{
	va_list args;

	va_start(args, format);
	vprintf(format, args);
	va_end(args);
	if (stdout_is_terminal())
		fflush(stdout);
}

void say_error(const char *format, ...)
{
	va_list args;

	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
}
