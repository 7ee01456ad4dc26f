// The about screen. The version, the credit line and the contact address
// are build settings, written into settings.h by CMake.
#include "about/about.h"

#include <cstdint>
#include <cstring>

#include "about/screen.h"
#include "base/print.h"
#include "settings.h"

static constexpr int BANNER_ROW = 5;
static constexpr int CREDIT_ROW = BANNER_ROW + 1;

// DOS cursor-shape words: no cursor, and an underline on scan line 7.
static constexpr uint16_t CURSOR_HIDDEN = CURSOR_OFF_BIT;
static constexpr uint16_t CURSOR_NORMAL = 0x0707;

// About 20 ms a frame: a 48-character line slides in within a second.
static constexpr int FRAME_MILLISECONDS = 20;

static const char credit_text[] = TEVRIN_CREDIT;
const char thanks_text[] = "Thanx for using Tevrin! : E-mail me at " TEVRIN_EMAIL "\n";

// Slides `text` in at `row`, `column` of `terminal` from the left edge, its
// last character leading, one byte a frame, with the cursor hidden; then a
// line break.
static void scroll_in(const screen &terminal, const char *text, int row, int column);

// The wait between two frames of the slide.
static void frame_pause();

void show_about(const char *thanks)
{
	screen terminal = open_screen();
	clear_screen(terminal);
	place_cursor(terminal, BANNER_ROW, 0);
	say("Tevrin(R) Version %s", TEVRIN_VERSION);
	scroll_in(terminal, credit_text, CREDIT_ROW, 0);
	say("%s", thanks);
	close_screen(&terminal);
}

static void scroll_in(const screen &terminal, const char *text, int row, int column)
{
	size_t length = strlen(text);

	set_cursor_shape(terminal, CURSOR_HIDDEN);
	// Each frame starts in the same cell and prints one byte more of the
	// text's end, so it covers the frame before.
	for (size_t n = length + 1; n-- > 0;) {
		place_cursor(terminal, row, column);
		say("%s", text + n);
		frame_pause();
	}
	set_cursor_shape(terminal, CURSOR_NORMAL);
	say("\n");
}

static void frame_pause()
{
	sleep_milliseconds(FRAME_MILLISECONDS);
}
