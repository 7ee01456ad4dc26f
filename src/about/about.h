// The about screen: version banner, a credit line sliding in, thanks line.
#pragma once

#include "about/screen.h"

// The thanks line with the author's contact address, ending in a line break.
extern const char thanks_text[];

// Clears the screen and shows the banner, the credit line and `thanks`.
void show_about(const char *thanks);

// Slides `text` in at `row`, `column` of `terminal` from the left edge, its
// last character leading, one byte a frame, with the cursor hidden; then a
// line break.
void scroll_in(const screen &terminal, const char *text, int row, int column);

// The wait between two frames of the slide.
void frame_pause();
