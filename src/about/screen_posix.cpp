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

// The terminal's file descriptor, found on first use; -1 for none.
static int terminal_fd()
{
	static int fd = -2;

	if (fd != -2)
		return fd;
	fd = -1;
	const char *term = getenv("TERM");
	if (term != nullptr && strcmp(term, "dumb") == 0)
		return fd;
	if (isatty(STDOUT_FILENO))
		fd = STDOUT_FILENO;
	else
		fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
	return fd;
}

static void send(const char *sequence)
{
	int fd = terminal_fd();
	if (fd < 0)
		return;
	// What was printed before must reach the terminal first.
	if (fd == STDOUT_FILENO)
		fflush(stdout);
	size_t left = strlen(sequence);
	while (left > 0) {
		ssize_t n = write(fd, sequence, left);
		if (n <= 0)
			return;
		sequence += n;
		left -= static_cast<size_t>(n);
	}
}

void clear_screen()
{
	send("\033[H\033[2J");
}

void place_cursor(int row, int column)
{
	int fd = terminal_fd();
	struct winsize size = {};
	if (fd < 0)
		return;
	if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
		size.ws_row = 24;
		size.ws_col = 80;
	}
	row = row < 1 ? 1 : row > size.ws_row ? size.ws_row : row;
	column = column < 1 ? 1 : column > size.ws_col ? size.ws_col : column;
	char sequence[32];
	snprintf(sequence, sizeof sequence, "\033[%d;%dH", row, column);
	send(sequence);
}

void set_cursor_shape(uint16_t shape)
{
	if (shape & 0x2000) {
		send("\033[?25l");
		return;
	}
	// A cursor that starts in the upper half of the cell is a block; one
	// confined to the lower lines an underline. Both blink, as on DOS.
	int first = (shape >> 8) & 0x1F;
	send(first < 4 ? "\033[1 q\033[?25h" : "\033[3 q\033[?25h");
}

void sleep_milliseconds(int milliseconds)
{
	struct timespec wait = { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
	while (nanosleep(&wait, &wait) != 0)
		continue;
}
