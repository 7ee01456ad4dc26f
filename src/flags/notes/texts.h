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

// What an engine of Half-Life's models does with a Quake model: the
// engine.
inline constexpr char OTHER_GAMES_ENGINE[] =
    "%s loads Half-Life's models, not Quake's or Hexen II's";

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

// The notes of a model's name in a Quake folder (slots.h).
//
// Why engines do not load a copy of it, each in the engines' terms. A copy
// beaten by another along their search: the one that wins, the one
// beaten, the engines (and then the folders, or the order of the archives
// as ORDER_...).
inline constexpr char ARCHIVE_OVER_LOOSE[] =
    "%s beats loose %s: in %s an archive beats the loose files of its folder";
inline constexpr char LOOSE_OVER_ARCHIVE[] =
    "loose %s beats %s: in %s a folder's loose files beat its archives";
inline constexpr char LATER_ARCHIVE[] = "%s beats %s: in %s %s";
inline constexpr char ORDER_NUMBERED[] = "the PAK of the higher number wins";
inline constexpr char ORDER_SORTED[] =
    "a folder's PAKs and then its zips are read in strcasecmp's order of their names "
    "(pak10 before pak2), the last read winning";
inline constexpr char ORDER_NUMERIC[] =
    "a folder's PAKs are read with the numbers of their names compared as numbers, the last "
    "read winning";
inline constexpr char ORDER_NUMBERED_THEN_ALL[] =
    "the numbered archives are read first, each PK3 after its PAK, then every other PAK and "
    "PK3, the last read winning";
inline constexpr char ORDER_EACH_KIND[] =
    "each kind's numbered archives are read first, then every archive of each kind in "
    "strcasecmp's order, the later kinds (PK3 after PAK) and the last read winning";
inline constexpr char LATER_FOLDER[] =
    "%s beats %s: in %s the game folder %s is searched before %s";
inline constexpr char FIRST_ENTRY[] = "%s holds the name twice, and in %s its first entry wins";
// A copy the engines do not see: the engines, the archive, why as UNREAD_...
inline constexpr char UNREAD_ARCHIVE[] = "in %s %s is not read: %s";
inline constexpr char UNREAD_KIND[] = "no archive of its kind is";
inline constexpr char UNREAD_NOT_NUMBERED[] = "only the PAKs named pak0.pak, pak1.pak and on are";
// The number missing.
inline constexpr char UNREAD_GAP[] = "the PAKs are read up to the first number missing, %s";
inline constexpr char UNREAD_PAST_NINE[] = "only pak0.pak to pak9.pak are";
inline constexpr char UNREAD_CASE[] = "an archive is opened by its name in lower case alone";
inline constexpr char UNREAD_EMPTY[] = "an empty PAK is taken for none";
inline constexpr char UNREAD_BROKEN[] = "it could not be read";
// The engines, the first game folder given, the folder of the copy.
inline constexpr char FOLDER_LEFT_OUT[] =
    "in %s only the first game folder given is searched (%s), not %s";
// The engines, the folder.
inline constexpr char FOLDER_NOT_SEARCHED[] = "in %s %s is not searched";
// The engines, LOOSE_NAME or MEMBER_NAME, the copy, the name asked for.
inline constexpr char CASE_DIFFERS[] = "in %s %s matches in its own case alone, and %s is not %s";
inline constexpr char LOOSE_NAME[] = "a loose file's name";
inline constexpr char MEMBER_NAME[] = "a member's name";
inline constexpr char SHAREWARE_GAME[] =
    "in %s, without gfx/pop.lmp (the shareware game), no loose file in a folder is read";
// not-loaded: the copy, the reasons joined by "; ".
inline constexpr char NOT_LOADED[] = "%s is not loaded: %s";
// A difference: the engines, "load" or "loads", the copy they load (or
// NO_COPY), the copy most engines load, the reason.
inline constexpr char LOADS_ANOTHER[] = "%s %s %s, not %s: %s";
inline constexpr char NO_COPY[] = "no copy";
// replacement: the engines, "draw" or "draws", the replacement, the
// settings that turn it off, joined by " and ", "turn" or "turns".
inline constexpr char REPLACEMENT_DRAWN[] =
    "%s %s %s in place of the .mdl, as shipped (%s %s it off)";
// With the setting off as shipped: the setting, the engines, the
// replacement, its flags, their effects; and where it is of an earlier
// folder, taken as the last ending tried.
inline constexpr char REPLACEMENT_WOULD[] =
    "with %s on, %s would draw %s in place of the .mdl, with the flags %s (%s)";
inline constexpr char TAKEN_ANYWAY[] =
    ", though it is of an earlier folder (the last ending tried is taken anyway, inferred)";
// replacement-flags: the engines, "use" or "uses", the flags and their
// effects, with the replacement, and the .mdl's flags and their effects.
inline constexpr char REPLACEMENT_FLAGS[] =
    "%s %s the flags %s (%s) with %s, where the .mdl's are %s (%s)";
// md1-flags: the .md1, the engines, "take" or "takes", its flags.
inline constexpr char MD1_FLAGS[] =
    "%s supplies the flags: %s %s them from it (%s), the model in the slot being no Quake model "
    "or of flags 0";
// external-skins: the engines, "draw" or "draws", the settings that turn
// them off, "turn" or "turns".
inline constexpr char EXTERNAL_SKINS[] =
    "%s %s external images on its skins, as shipped (%s %s them off)";
// skin-no-glow: the engines, "draw" or "draws", the image; and where an
// engine keeps the skin's own fullbrights, GLOW_KEPT with those engines.
inline constexpr char SKIN_NO_GLOW[] =
    "%s %s %s with no _glow or _luma image, and then none of the model's own fullbright "
    "pixels glow%s";
inline constexpr char GLOW_KEPT[] = "; %s %s them glowing over it (inferred)";
// skin-group: the skin, the image, the engines that look for the group's
// images, the name they look for, the engines that draw the group's own.
inline constexpr char SKIN_GROUP[] =
    "skin %d is a group: %s is drawn by no engine (%s look for %s, %s draw the group's own "
    "images)";
// skin-alpha: the image, the engines, "draw" or "draws", the others,
// "draw" or "draws".
inline constexpr char SKIN_ALPHA[] =
    "%s has an alpha channel and the model is not holey: %s %s it blended, see-through where "
    "it says; %s %s it opaque, cutting holes with holey alone";
// skin-colours: the engines, "draw" or "draws", the image.
inline constexpr char SKIN_COLOURS[] =
    "%s %s %s with no _pants and _shirt images: the players lose their team colours on it";
// The engines, "draw" or "draws", the image.
inline constexpr char PLAYER_OWN_SKIN[] = "%s %s the player's own skin, not %s (inferred)";
// skin-extra: the engines, "add" or "adds", the images, the model's
// count of skins.
inline constexpr char SKIN_EXTRA[] =
    "%s %s %s as skins past the model's %d; elsewhere those skin numbers give skin 0";
// skin-unread: the image, the name the engines look for.
inline constexpr char SKIN_UNREAD[] = "%s is read by no engine: they look for %s";
// skin-refused: the engines, "find" or "finds", the image, "do" or "does".
inline constexpr char SKIN_REFUSED[] =
    "%s %s %s and %s not draw it: an external skin is an image of colours there, not of the "
    "palette's indices";
// skin-file: the .skin file, the engines that replace the skins with it,
// "replace" or "replaces", the engines that read it for a replacement
// model alone.
inline constexpr char SKIN_FILE[] =
    "%s: %s %s the model's skins with the .skin files; %s read them for a replacement "
    "model alone";
// order-undefined: the archives, the engines, "read" or "reads".
inline constexpr char ORDER_UNDEFINED[] =
    "%s hold it, and %s %s them in the order their folder lists them, which is not defined";
// A note of a copy itself (notes.h), for the engines that load it: the
// copy, the note's text.
inline constexpr char COPY_NOTE[] = "%s: %s";
