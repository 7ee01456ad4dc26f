#include "base/print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/platform.h"

// Formats into a buffer on the stack, or one of the text's own size for a
// long name, and writes it to `fd` with one call. The C library's streams
// are not used: nothing is buffered, and nothing is to be flushed at the end.
PRINTF_LIKE(2, 0) static bool say_on(int fd, const char *format, va_list args)
{
	char small[1024];
	va_list again;

	va_copy(again, args);
	int length = vsnprintf(small, sizeof small, format, args);
	bool written = false;
	if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
		written = write_text(fd, small, static_cast<std::size_t>(length));
	} else if (length >= 0) {
		char *large = static_cast<char *>(malloc(static_cast<std::size_t>(length) + 1));
		if (large != nullptr) {
			vsnprintf(large, static_cast<std::size_t>(length) + 1, format, again);
			written = write_text(fd, large, static_cast<std::size_t>(length));
			free(large);
		}
	}
	va_end(again);
	return written;
}

// say and say_error are one body, each on its own standard stream.
#define DEFINE_SAY(function, fd) \
	bool function(const char *format, ...) \
	{ \
		va_list args; \
		va_start(args, format); \
		const bool written = say_on(fd, format, args); \
		va_end(args); \
		return written; \
	}

DEFINE_SAY(say, 1)
DEFINE_SAY(say_error, 2)

bool print_block(const char *text, std::size_t size)
{
	return write_text(1, text, size);
}
