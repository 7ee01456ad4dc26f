// The screen services on a Windows console: the standard control sequences
// where the console takes them (virtual-terminal mode), the console calls
// where it does not. They act on the console even when standard output is
// redirected, and do nothing without a console.
#include "about/screen.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <io.h>

static HANDLE console = INVALID_HANDLE_VALUE;
static bool sequences;

// Finds the console on first use: standard output if it is one, otherwise
// the process's console screen buffer.
static HANDLE console_handle()
{
	static bool looked;
	DWORD mode;

	if (looked)
		return console;
	looked = true;
	HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode))
		console = out;
	else
		console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
		    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
	if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode))
		sequences = SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
	return console;
}

// What was printed before must reach the console first.
static HANDLE ready()
{
	HANDLE h = console_handle();
	if (h != INVALID_HANDLE_VALUE)
		fflush(stdout);
	return h;
}

static void send(HANDLE h, const char *sequence)
{
	DWORD written;
	WriteConsoleA(h, sequence, static_cast<DWORD>(strlen(sequence)), &written, nullptr);
}

void clear_screen()
{
	HANDLE h = ready();
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (h == INVALID_HANDLE_VALUE)
		return;
	if (sequences) {
		send(h, "\033[H\033[2J");
		return;
	}
	if (!GetConsoleScreenBufferInfo(h, &info))
		return;
	DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
	DWORD done;
	COORD home = { 0, 0 };
	FillConsoleOutputCharacterA(h, ' ', cells, home, &done);
	FillConsoleOutputAttribute(h, info.wAttributes, cells, home, &done);
	SetConsoleCursorPosition(h, home);
}

void place_cursor(int row, int column)
{
	HANDLE h = ready();
	CONSOLE_SCREEN_BUFFER_INFO info;

	if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info))
		return;
	// The screen is the visible window of the console's buffer.
	int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
	int columns = info.srWindow.Right - info.srWindow.Left + 1;
	row = row < 1 ? 1 : row > rows ? rows : row;
	column = column < 1 ? 1 : column > columns ? columns : column;
	if (sequences) {
		char sequence[32];
		snprintf(sequence, sizeof sequence, "\033[%d;%dH", row, column);
		send(h, sequence);
		return;
	}
	COORD at = { static_cast<SHORT>(info.srWindow.Left + column - 1),
		static_cast<SHORT>(info.srWindow.Top + row - 1) };
	SetConsoleCursorPosition(h, at);
}

void set_cursor_shape(uint16_t shape)
{
	HANDLE h = ready();
	if (h == INVALID_HANDLE_VALUE)
		return;
	int first = (shape >> 8) & 0x1F, last = shape & 0x1F;
	bool hidden = (shape & 0x2000) != 0;
	if (sequences) {
		send(h, hidden ? "\033[?25l" : first < 4 ? "\033[1 q\033[?25h" : "\033[3 q\033[?25h");
		return;
	}
	// The console's cursor is a share of the cell's height, from its foot.
	CONSOLE_CURSOR_INFO cursor;
	int lines = last >= first ? last - first + 1 : 8 - first;
	cursor.dwSize = static_cast<DWORD>(lines * 100 / 8 < 1 ? 1 : lines * 100 / 8);
	cursor.bVisible = !hidden;
	SetConsoleCursorInfo(h, &cursor);
}

void sleep_milliseconds(int milliseconds)
{
	Sleep(static_cast<DWORD>(milliseconds));
}
