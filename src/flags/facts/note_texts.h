// The sentences of the notes of --check, each a constant printf-style
// format whose names and numbers are its arguments, and the words that
// agree with how many engines, images or bits they speak of.
#pragma once

#include <string>

#include "base/print.h"

// holey-ignored: the engines, "show" or "shows".
inline constexpr char HOLEY_IGNORED[] = "holey is set, and %s %s no see-through skin";
// holey-no-255: the images, "have" or "has", the engines, "draw" or
// "draws".
inline constexpr char HOLEY_NO_255[] =
    "holey is set and %s %s no pixel of index 255: %s %s it opaque; give the see-through "
    "pixels index 255";
// holey-no-0, for images without index 0, or without 0 and 255: the same.
inline constexpr char HOLEY_NO_0[] =
    "holey is set and %s %s no pixel of index 0: %s %s it opaque in Hexen II";
inline constexpr char HOLEY_NO_0_OR_255[] =
    "holey is set and %s %s no pixel of index 0 or 255: %s %s it opaque in Hexen II";
// dropped-bits: the bits, "are" or "is", the engines.
inline constexpr char DROPPED_BITS[] = "%s %s dropped by %s when the model loads";
// several-trails: the trails set, then what the engines draw, each as
// TRAIL_DRAWN (the engines, "draw" or "draws", the trail), joined by "; ".
inline constexpr char SEVERAL_TRAILS[] = "several trails are set (%s) and one is drawn: %s";
inline constexpr char TRAIL_DRAWN[] = "%s %s %s";
// meaning-differs: for each bit, BIT_MEANS (the bit, the readings joined as
// a list, each as MEANS_IN: the reading, the engines), and where engines
// that keep the bit do nothing with it, BIT_MEANS_NOTHING (the same, and
// those engines); joined by "; ".
inline constexpr char BIT_MEANS[] = "bit %d means %s";
inline constexpr char BIT_MEANS_NOTHING[] = "bit %d means %s, and nothing in %s";
inline constexpr char MEANS_IN[] = "%s in %s";
// unread-bits: the bits, "are" or "is".
inline constexpr char UNREAD_BITS[] = "%s %s read by no engine";
// skins-unreadable: why.
inline constexpr char SKINS_UNREADABLE[] = "its skins could not be read: %s";
// shape-unreadable: why.
inline constexpr char SHAPE_UNREADABLE[] =
    "its vertices, triangles and frames could not be read: %s";

// `format` with its arguments, as a text.
PRINTF_LIKE(1, 2) std::string sentence(const char *format, ...);
