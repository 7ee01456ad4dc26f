// Text-screen services of the about screen, and its wait between frames.
// One implementation per platform: screen_posix.cpp, screen_win32.cpp.
// They act on the terminal itself, never on redirected standard output, and
// do nothing where there is no terminal.
#pragma once

#include <cstdint>

// The terminal the services act on.
struct screen {
	intptr_t handle = -1;  // a file descriptor, or a console handle; -1 for none
	bool opened = false;  // opened by open_screen, which close_screen closes
};

// Finds the terminal: standard output when it is one, otherwise the
// process's own terminal; none when there is none, or TERM is "dumb".
screen open_screen();
void close_screen(screen *s);

// Blanks the whole screen and puts the cursor at the top-left corner.
void clear_screen(const screen &s);

// Places the cursor at a row and column counted from 1; each is clamped
// into the screen, so 0 means the first row or column.
void place_cursor(const screen &s, int row, int column);

// Sets the cursor from a DOS cursor-shape word: the high byte holds the
// first scan line (bits 0-4) and the cursor-off bit (bit 5), the low byte
// the last scan line.
void set_cursor_shape(const screen &s, uint16_t shape);
inline constexpr uint16_t CURSOR_OFF_BIT = 0x2000;

// Waits about `milliseconds`, without keeping the processor busy.
void sleep_milliseconds(int milliseconds);
