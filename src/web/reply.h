// What the module gives the script: JSON texts, and addresses of its
// memory, as numbers.
#pragma once

#include <string>
#include <string_view>

#include "flags/run/run.h"

void append_number(std::string *out, long long value);

// Appends a field of an object, its `value` a JSON string: ,"key":"value",
// or, for the object's first, "key":"value".
void append_string_field(std::string *out, const char *key, std::string_view value,
    bool first = false);
void append_float(std::string *out, float value);
long long address_of(const void *at);

// A problem as the page is given it: {"file":...,"member":...|null,
// "name":"FILE:MEMBER","what":...,"system":...|null}.
void append_problem(std::string *out, const problem &found);

// The alpha of a pixel: see-through, glowing in the dark (drawn unlit),
// lit.
inline constexpr unsigned char ALPHA_CUT = 0, ALPHA_GLOWING = 128, ALPHA_LIT = 255;

// The `count` palette indices at `indices` in the game's colours, four
// bytes a pixel (red, green, blue, and an alpha: ALPHA_CUT for those of
// `see_through`, ALPHA_GLOWING for the others of `glowing`, ALPHA_LIT for
// the rest), into `rgba`.
void colour_pixels(const unsigned char *indices, std::size_t count,
    const std::vector<int> &see_through, const std::vector<int> &glowing,
    std::vector<unsigned char> *rgba);
