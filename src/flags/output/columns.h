// How wide a name is on a terminal, for the aligned columns of a report.
#pragma once

#include <cstddef>
#include <string_view>

// The columns a terminal gives `text`: one for a character of UTF-8, two
// for a wide one (the ideographs and syllables of East Asia, fullwidth
// forms, most emoji), none for a combining mark or a zero-width one; one
// for each byte that is no part of valid UTF-8, which a terminal shows as
// one replacement character.
std::size_t columns_of(std::string_view text);
