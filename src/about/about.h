// The about screen: version banner, a credit line sliding in, thanks line.
#pragma once

#include "about/screen.h"

// The thanks line with the author's contact address, ending in a line break.
extern const char thanks_text[];

// Clears the screen and shows the banner, the credit line and `thanks`.
void show_about(const char *thanks);
