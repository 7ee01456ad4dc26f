// The screen services on a Windows console: the standard control sequences
// where the console takes them (virtual-terminal mode), the console calls
// where it does not. They act on the console even when standard output is
// redirected, and do nothing without a console.
#include "about/screen.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

static HANDLE console_of(const screen &s)
{
	return reinterpret_cast<HANDLE>(s.handle);
}

screen open_screen()
{
	screen s;
	DWORD mode;
	HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
	if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
		// Standard output is redirected: the process's console, if any.
		console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
		    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
		if (console == INVALID_HANDLE_VALUE)
			return s;
		s.opened = true;
	}
	s.handle = reinterpret_cast<intptr_t>(console);
	s.sequences = GetConsoleMode(console, &mode) &&
	    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
	return s;
}

void close_screen(screen *s)
{
	if (s->opened)
		CloseHandle(console_of(*s));
	s->handle = -1;
	s->opened = false;
}

static void send(const screen &s, const char *sequence)
{
	DWORD written;
	WriteConsoleA(console_of(s), sequence, static_cast<DWORD>(strlen(sequence)), &written,
	    nullptr);
}

void clear_screen(const screen &s)
{
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (s.handle == -1)
		return;
	if (s.sequences) {
		send(s, "\033[H\033[2J");
		return;
	}
	HANDLE h = console_of(s);
	if (!GetConsoleScreenBufferInfo(h, &info))
		return;
	DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
	DWORD done;
	COORD home = { 0, 0 };
	FillConsoleOutputCharacterA(h, ' ', cells, home, &done);
	FillConsoleOutputAttribute(h, info.wAttributes, cells, home, &done);
	SetConsoleCursorPosition(h, home);
}

void place_cursor(const screen &s, int row, int column)
{
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (s.handle == -1 || !GetConsoleScreenBufferInfo(console_of(s), &info))
		return;
	// The screen is the visible window of the console's buffer.
	int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
	int columns = info.srWindow.Right - info.srWindow.Left + 1;
	row = row < 1 ? 1 : row > rows ? rows : row;
	column = column < 1 ? 1 : column > columns ? columns : column;
	if (s.sequences) {
		char sequence[32];
		snprintf(sequence, sizeof sequence, "\033[%d;%dH", row, column);
		send(s, sequence);
		return;
	}
	COORD at = { static_cast<SHORT>(info.srWindow.Left + column - 1),
		static_cast<SHORT>(info.srWindow.Top + row - 1) };
	SetConsoleCursorPosition(console_of(s), at);
}

void set_cursor_shape(const screen &s, uint16_t shape)
{
	if (s.handle == -1)
		return;
	int first = (shape >> 8) & 0x1F, last = shape & 0x1F;
	bool hidden = (shape & CURSOR_OFF_BIT) != 0;
	if (s.sequences) {
		if (hidden)
			send(s, "\033[?25l");
		else
			send(s, first < 4 ? "\033[1 q\033[?25h" : "\033[3 q\033[?25h");
		return;
	}
	// The console's cursor is a share of the cell's height, from its foot.
	CONSOLE_CURSOR_INFO cursor;
	int lines = last >= first ? last - first + 1 : 8 - first;
	cursor.dwSize = static_cast<DWORD>(lines * 100 / 8 < 1 ? 1 : lines * 100 / 8);
	cursor.bVisible = !hidden;
	SetConsoleCursorInfo(console_of(s), &cursor);
}

void sleep_milliseconds(int milliseconds)
{
	Sleep(static_cast<DWORD>(milliseconds));
}
