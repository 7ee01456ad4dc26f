// Every note of --check in words, whatever its kind, in one place: the
// sentences, each a constant printf-style format whose names and numbers
// are its arguments, and the words of the engines' checks. Engines are
// named from a note's set of them (titles), never typed into a sentence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/print.h"
#include "flags/facts/limits.h"
#include "flags/notes/words.h"

// `format` with its arguments, as a text.
PRINTF_LIKE(1, 2) std::string sentence(const char *format, ...);

// The notes of a Quake or Hexen II model's flags and skins (notes.h).
//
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
// flags-ignored: the engines, "give" or "gives", the format's model ("an
// IQM model").
inline constexpr char FLAGS_IGNORED[] = "its flags are set, and %s %s %s no flags";
// unread-bits: the bits, "are" or "is".
inline constexpr char UNREAD_BITS[] = "%s %s read by no engine";
// skins-unreadable: why.
inline constexpr char SKINS_UNREADABLE[] = "its skins could not be read: %s";
// shape-unreadable: why.
inline constexpr char SHAPE_UNREADABLE[] =
    "its vertices, triangles and frames could not be read: %s";

// The notes of the engines' checks of the model itself (load.h): for each
// check its code; what the model has, after its count where it is counted
// (`counted`), with the fullbright colours' range after it where
// `colours`; what to do about it (nullptr for none).
struct check_text {
	check what;
	const char *code;
	const char *has;
	const char *advice;
	bool counted;
	bool colours = false;
};

// The words of `what`.
const check_text &check_text_of(check what);

// What the engines of `set` do with a model that fails the check of the
// row `f`, as a note's clause says it: "GLQuake quits (its limit is
// 1,024)", "uHexen2 and Hexen II quit in their software renderers"; the
// limit as the first told where `first_limit`, none where the check is
// not `counted`.
std::string check_clause(engine_set set, const limit_fact &f, bool first_limit, bool counted);

// Whether two rows' clauses say the same of their engines.
bool same_clause(const limit_fact &a, const limit_fact &b);

// The text of a note of the check `t`: the count of what the model has
// (where it is counted), the images that have it (where `images` is not
// empty), the clauses of the engines (check_clause, joined by
// CLAUSES_JOINT); the engines that load it, "the others" or by name
// (`loading`, where it is not empty); and its advice, or, for a count, the
// `least` that loads everywhere (where it is not -1).
inline constexpr char CLAUSES_JOINT[] = "; ";
std::string check_sentence(const check_text &t, uint64_t count, const std::string &images,
    const std::string &clauses, const std::string &loading, long long least);

// The notes of a Half-Life studio model (studio.h).
//
// masked-no-255: the texture, the engines, "make" or "makes", the engines
// that likely do the same.
inline constexpr char MASKED_NO_255[] =
    "texture %s is masked and has no pixel of index 255: %s %s nothing of it see-through (%s "
    "likely the same); give the see-through pixels index 255";
// chrome-not-64: the texture, its width and height, the engines and tools
// with the reflection (THE_SDK_VIEWER among them), the size it assumes,
// the engines that likely do the same.
inline constexpr char CHROME_SIZE_DIFFERS[] =
    "texture %s is chrome and is %d x %d: the reflection %s map on it assumes %d x %d (%s "
    "likely the same)";
inline constexpr char THE_SDK_VIEWER[] = "the SDK's viewer";
// additive-model: the count of additive textures, "textures are" or
// "texture is", of opaque ones, "are" or "is", the engines, "draw" or
// "draws".
inline constexpr char ADDITIVE_MODEL[] =
    "%d %s additive and %d %s opaque: %s %s the whole model additive, see-through";
// xash3d-bits: the bit, the word (MODEL_WORD, or TEXTURE_WORD with the
// texture), the engine, what it does (the studio bit's row), the other
// engines, "do" or "does".
inline constexpr char OWN_BIT[] =
    "bit %d of %s means something in %s alone: it %s; %s %s nothing with it";
inline constexpr char MODEL_WORD[] = "the model's flags";
inline constexpr char TEXTURE_WORD[] = "the flags of texture %s";
// length-not-size: the length field, the model's size, the engines,
// "read" or "reads".
inline constexpr char LENGTH_NOT_SIZE[] =
    "its length field says %d bytes, and it has %lld: %s %s that many of it, and its "
    "decompiler takes the model for a damaged one";
// texture-file-missing: the texture file, the engines, "load" or "loads";
// where it is not beside the model, or is no texture file.
inline constexpr char TEXTURE_FILE_ELSEWHERE[] =
    "its textures are in %s, which is not beside it: it must be in another of the game's "
    "folders (the mod's, or valve's after it), or %s %s the model without its textures";
inline constexpr char NOT_A_TEXTURE_FILE[] =
    "its textures are in %s, which is not a texture file: %s %s the model without its "
    "textures";
