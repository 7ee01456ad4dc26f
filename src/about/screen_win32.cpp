// The screen services on a Windows console, with the console's own calls:
// every Windows console, and Wine's, places the cursor and clears the
// screen right with them, and the console's mode is left as it was. They
// act on the console even when standard output is redirected, and do
// nothing without a console.
#include "about/screen.h"

#include <windows.h>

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
		console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
		    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
		if (console == INVALID_HANDLE_VALUE)
			return s;
		s.opened = true;
	}
	s.handle = reinterpret_cast<intptr_t>(console);
	return s;
}

void close_screen(screen *s)
{
	if (s->opened)
		CloseHandle(console_of(*s));
	s->handle = -1;
	s->opened = false;
}

void clear_screen(const screen &s)
{
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (s.handle == -1 || !GetConsoleScreenBufferInfo(console_of(s), &info))
		return;
	// The screen is the visible window of the console's buffer.
	const HANDLE h = console_of(s);
	const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
	const DWORD width = static_cast<DWORD>(info.dwSize.X);
	DWORD done;
	for (SHORT row = 0; row < rows; row++) {
		const COORD start = { 0, static_cast<SHORT>(info.srWindow.Top + row) };
		FillConsoleOutputCharacterW(h, L' ', width, start, &done);
		FillConsoleOutputAttribute(h, info.wAttributes, width, start, &done);
	}
	const COORD home = { info.srWindow.Left, info.srWindow.Top };
	SetConsoleCursorPosition(h, home);
}

void place_cursor(const screen &s, int row, int column)
{
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (s.handle == -1 || !GetConsoleScreenBufferInfo(console_of(s), &info))
		return;
	int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
	int columns = info.srWindow.Right - info.srWindow.Left + 1;
	row = row < 1 ? 1 : row > rows ? rows : row;
	column = column < 1 ? 1 : column > columns ? columns : column;
	COORD at = { static_cast<SHORT>(info.srWindow.Left + column - 1),
		static_cast<SHORT>(info.srWindow.Top + row - 1) };
	SetConsoleCursorPosition(console_of(s), at);
}

void set_cursor_shape(const screen &s, uint16_t shape)
{
	if (s.handle == -1)
		return;
	// The console's cursor is a share of the cell's height, from its foot.
	const int first = (shape >> 8) & 0x1F, last = shape & 0x1F;
	const int lines = last >= first ? last - first + 1 : 8 - first;
	CONSOLE_CURSOR_INFO cursor;
	cursor.dwSize = static_cast<DWORD>(lines * 100 / 8 < 1 ? 1 : lines * 100 / 8);
	cursor.bVisible = (shape & CURSOR_OFF_BIT) == 0;
	SetConsoleCursorInfo(console_of(s), &cursor);
}

void sleep_milliseconds(int milliseconds)
{
	Sleep(static_cast<DWORD>(milliseconds));
}
