// The screen services on a POSIX terminal, with ECMA-48 / VT100 control
// sequences. They go to standard output when it is the terminal, otherwise
// to the controlling terminal, and nowhere when there is none or TERM is dumb.
#include "about/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

screen open_screen()
{
	screen s;
	const char *term = getenv("TERM");
	if (term != nullptr && strcmp(term, "dumb") == 0)
		return s;
	if (isatty(STDOUT_FILENO)) {
		s.handle = STDOUT_FILENO;
		return s;
	}
	s.handle = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
	s.opened = s.handle >= 0;
	return s;
}

void close_screen(screen *s)
{
	if (s->opened)
		close(static_cast<int>(s->handle));
	s->handle = -1;
	s->opened = false;
}

static void send(const screen &s, const char *sequence)
{
	size_t left = strlen(sequence);
	while (s.handle >= 0 && left > 0) {
		ssize_t n = write(static_cast<int>(s.handle), sequence, left);
		if (n <= 0)
			return;
		sequence += n;
		left -= static_cast<size_t>(n);
	}
}

void clear_screen(const screen &s)
{
	send(s, "\033[H\033[2J");
}

void place_cursor(const screen &s, int row, int column)
{
	struct winsize size = {};
	if (s.handle < 0)
		return;
	if (ioctl(static_cast<int>(s.handle), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
	    size.ws_col == 0) {
		size.ws_row = 24;
		size.ws_col = 80;
	}
	row = row < 1 ? 1 : row > size.ws_row ? size.ws_row : row;
	column = column < 1 ? 1 : column > size.ws_col ? size.ws_col : column;
	char sequence[32];
	snprintf(sequence, sizeof sequence, "\033[%d;%dH", row, column);
	send(s, sequence);
}

void set_cursor_shape(const screen &s, uint16_t shape)
{
	if (shape & CURSOR_OFF_BIT) {
		send(s, "\033[?25l");
		return;
	}
	// A cursor that starts in the upper half of the cell is a block; one
	// confined to the lower lines an underline. Both blink, as on DOS.
	int first = (shape >> 8) & 0x1F;
	send(s, first < 4 ? "\033[1 q\033[?25h" : "\033[3 q\033[?25h");
}

void sleep_milliseconds(int milliseconds)
{
	struct timespec wait = { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
	while (nanosleep(&wait, &wait) != 0)
		continue;
}
