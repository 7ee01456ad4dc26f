// The table of --explain: what each bit of the flags field is called in
// Quake and in Hexen II, and what each engine does with it; then the bits
// of Half-Life's studio models.
#pragma once

#include <string>

// The table as aligned columns, one line a bit, with a line of headings
// first; or as JSON Lines, one object a bit.
std::string explanation(bool json);
