// How wide a name is on a terminal, for the aligned columns of a report,
// and text wrapped in a width: a note's lines in the terminal's window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The columns a terminal gives `text`: one for a character of UTF-8, two
// for a wide one (the ideographs and syllables of East Asia, fullwidth
// forms, most emoji), none for a combining mark or a zero-width one; one
// for each byte that is no part of valid UTF-8, which a terminal shows as
// one replacement character.
std::size_t columns_of(std::string_view text);

// `text` in lines broken at spaces, each at most `room` columns wide (as
// columns_of counts them) where the first starts at column `first` and the
// others at `hang`; the lines hold the text alone. A word wider than the
// room stays whole, on a line of its own.
std::vector<std::string> wrapped_lines(std::string_view text, std::size_t room, std::size_t first,
    std::size_t hang);

// A note as a terminal shows it under its row, "    CODE  TEXT": where
// the window has `columns` (0 where that is not known), its text wrapped at
// spaces so that no line reaches the window's last column (a Windows
// console given a line as wide as its window adds an empty line after
// it), each line after the first indented to where the text starts, or by
// 8 where that leaves the text too little room. A word wider than the room
// stays whole, for the terminal to break.
std::vector<std::string> note_lines(std::string_view code, std::string_view text,
    std::size_t columns);
