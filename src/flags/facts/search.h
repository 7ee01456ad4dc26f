// Which copy of a model's name each engine loads: the game folders it
// searches and their order, the archives it reads in a folder and theirs,
// whether a folder's own files beat its archives, how it matches a name's
// case; then the replacement models it draws in a model's place, and the
// external skin images it draws on it. Each is a table (search.cpp), each
// row with the engine's files and lines at the commits below, which
// flags/slots/ reads to answer for a Quake folder.
//
//   QuakeSpasm sezero/quakespasm f5fe178, ironwail andrei-drexler/ironwail
//   7ff4ec5, vkQuake Novum/vkQuake 46e5e6d, QuakeSpasm-Spiked (qsrebase)
//   1aabcb0, DarkPlaces DarkPlacesEngine/darkplaces 2f25af6, FTE
//   fte-team/fteqw 93257c1, QuakeForge quakeforge/quakeforge 8894c0a,
//   uHexen2 sezero/uhexen2 bf2121f, GLQuake and WinQuake id-Software/Quake
//   bf4ac42, Hexen II (Raven's mission-pack source) eac5fd5.
//
// The engines' defaults are assumed: their user folders are not read, and
// their replacement and external-texture settings are as shipped; a row
// names the setting that changes it.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "flags/facts/engines.h"

// How an engine lists the archives of a game folder, each later one
// searched before the earlier:
//   NUMBERED         pak0.pak, pak1.pak, ... to the first one missing
//   NUMBERED_TEN     pak0.pak to pak9.pak, each that is there
//   SORTED           every .pak, then every zip of `zips`, each kind in
//                    strcasecmp's order of the names (pak10 before pak2)
//   NUMERIC          every .pak of that ending's case, numbers compared as
//                    numbers (pak2 before pak10)
//   NUMBERED_THEN_ALL  pakN.pak and pakN.pk3 to the first N of neither,
//                    then every other .pak and every .pk3, in the order
//                    the folder lists them, which is not defined
//   EACH_KIND        for each kind of `zips` after the PAK: pakN of it to
//                    the first missing; then every archive of each kind,
//                    in strcasecmp's order
enum class archive_scan { NUMBERED, NUMBERED_TEN, SORTED, NUMERIC, NUMBERED_THEN_ALL, EACH_KIND };

// Which game folders an engine takes of those its command line names
// (-game): the first alone; every one, the last searched first; every
// one, the first searched first (a QuakeForge -game list).
enum class games_taken { FIRST, EVERY, EVERY_FIRST_ON_TOP };

inline constexpr int MISSION_PACKS_MOST = 3, ZIP_KINDS_MOST = 4;

// An engine's search, for the game whose base folder is `base`.
struct search_fact {
	engine who;
	const char *base;  // "id1", "data1"
	// The mission packs it has switches for, which it searches above the
	// base, in this order (the later on top); one of them alone with
	// `one_pack` (a game mode); `always` one that is always searched.
	const char *packs[MISSION_PACKS_MOST];
	bool one_pack;
	const char *always;
	// Its own folders: below the base (QuakeForge's QF), above the base and
	// under the packs (FTE's qw), above the packs (FTE's fte).
	const char *below_base, *above_base, *above_packs;
	games_taken mods;
	archive_scan scan;
	// The zip kinds it reads in a folder, by ending, in its order of
	// kinds; those of `folders` are folders read as archives.
	const char *zips[ZIP_KINDS_MOST];
	bool pk3dir;  // a folder NAME.pk3dir is read as an archive, after the zips
	bool loose_first;  // a folder's own files beat its archives
	bool members_any_case;  // an archive's members are matched in any case
	bool zip_members_lowered;  // a zip's members are lower-cased when read
	bool loose_any_case;  // loose files too, whatever the system does
	bool empty_pak_missing;  // an empty PAK is taken for none
	// The engine's own archive, in the Quake folder, read directly above
	// the base's pak0 (QuakeSpasm's quakespasm.pak); of a zip kind too.
	const char *engine_pak, *engine_zip;
	bool engine_pak_needs_pak0;  // only where the base's pak0.pak is there
	// The rerelease's archive of the Quake folder, read beneath everything.
	const char *lowest;
	// Without gfx/pop.lmp (the registered game's), loose files in a
	// folder are not read.
	bool shareware;
	const char *source;
};

// The row of engine `e` for a Quake folder that holds the base folder
// `has_base` says it holds (a Quake folder with both plays Quake in FTE);
// nullptr where it holds none that the engine plays.
const search_fact *search_of(engine e, const std::function<bool(const char *base)> &has_base);

std::span<const search_fact> search_facts();

// The shareware rule's file: a folder read without it is the shareware
// game's.
inline constexpr char REGISTERED_FILE[] = "gfx/pop.lmp";

// How an engine draws another model in a model's place, by the name of the
// model with another ending: the endings it tries, in its order;
// which it takes (the first found; the one of the latest game folder, an
// MD3 on a tie); where it may come from: the same game folder as the
// model's or a later one (`later`), or not one deeper than the model's
// (`not_deeper`, a model not there counting as deepest); whether the
// model itself must be there and a Quake model; and where the flags come
// from for each ending.
enum class replacement_pick { FIRST, LATEST };
enum class flags_from { MODEL, OWN, OWN_OR_MODEL, NONE };
struct replacement_fact {
	engine who;
	bool on;  // as shipped
	const char *setting;  // what turns it on or off
	const char *endings[3];
	flags_from flags[3];
	replacement_pick pick;
	bool not_deeper;  // else the same game folder or a later one
	bool needs_model;
	// A replacement from an earlier folder than the model's is taken
	// anyway when it is the last ending tried (inferred).
	bool last_taken_anyway;
	const char *source;
};

// Engine `e`'s replacement models, or nullptr where it draws none.
const replacement_fact *replacement_of(engine e);
std::span<const replacement_fact> replacement_facts();

// How an engine draws external skin images on a Quake model's skin: the
// names it tries, made of the model's name M ("progs/missile.mdl"), the
// file part of it F ("missile.mdl") and the skin's S ("0", or "0_2" for
// image 2 of the group of skin 0), as "{m}_{s}", each with each ending,
// then those of `then` as they are; which it takes (the first found, or
// the one of the highest game folder, the earlier name on a tie); the
// glow images it pairs with one, by the same names with the glow's ending
// after S; what else it does with them.
struct skin_fact {
	engine who;
	const char *setting;  // what turns them off
	const char *names[5];
	const char *endings[6];
	const char *then[1];
	const char *refused_ending;  // found, but not drawn (vkQuake's .lmp)
	bool groups;  // a group's images have images of their own; else none
	bool highest_folder;  // else the first found
	bool not_below_model;  // from the model's game folder or a later one
	const char *glows[2];  // "_glow", in its order
	bool glow_kept_without;  // the skin's own fullbrights glow over an image without one
	bool team_colours;  // _pants and _shirt
	bool player_ignored;  // the player's skin is always its own
	bool extra_skins;  // M_N for N past the skins adds skins
	bool alpha_blended;  // an image's alpha is blended, whatever the flags
	const char *source;
};

// Engine `e`'s external skins, or nullptr where it draws none.
const skin_fact *skins_of(engine e);

// The model whose skins are the players' and take their team colours.
inline constexpr char PLAYER_MODEL[] = "progs/player.mdl";
