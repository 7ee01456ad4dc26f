// What each engine does with a model itself as it loads and draws it: the
// limits and checks of its loader and renderer, read from the engines' own
// sources, each row of limits.cpp with its file and line. The notes of
// --check (notes/load.h) are made from them.
#pragma once

#include <span>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"

// What a check of the engines looks at in a model.
enum class check {
	VERTICES,
	TRIANGLES,
	STRIPS,
	POSES,
	FRAMES,
	SKINS,
	SKIN_HEIGHT,
	SKIN_PIXELS,
	FEW_VERTICES,
	NO_VERTICES,
	NO_TRIANGLES,
	NO_FRAMES,
	NO_SKINS,
	SKIN_WIDTH,
	SKIN_ALIGNMENT,
	MISSION_PACK,
	SIXTEEN_BIT,
	MD3_FORMAT,
	IQM_FORMAT,
	SKIN_INTERVALS,
	FRAME_INTERVALS,
	EMPTY_GROUPS,
	SYNC_TYPE,
	SEAMS,
	CORNERS,
	NORMALS,
	FRAME_NAMES,
	BOUNDS,
	SKIN_GROUPS,
	GLOW,
	WHITE,
};
inline constexpr int CHECK_COUNT = static_cast<int>(check::WHITE) + 1;

// What an engine does with a model that fails one of its checks: quits
// the game (Sys_Error), ends the map (Host_Error), drops the model with a
// line on the console, reads or writes out of bounds with no check, draws
// it wrong; or, for what is no fault, draws some of it otherwise (its
// fullbright pixels).
enum class outcome { QUITS, ENDS_MAP, DROPS, OUT_OF_BOUNDS, DRAWS_WRONG, DRAWS_OTHERWISE };

// How it does so, where the outcome alone says too little: overflows a
// fixed buffer, or its strip buffers; culls or clips the model wrongly;
// copies a frame's name past its end; divides by an interval; misreads the
// rest of the model; draws the pixels glowing in the dark, or lit; quits
// as its model loader takes the file for a map, or as it loads the format
// only as a .mdl's replacement.
enum class misdraw {
	AS_OUTCOME,
	TAKEN_FOR_A_MAP,
	REPLACEMENT_ONLY,
	OVERFLOWS,
	OVERFLOWS_STRIPS,
	CULLS,
	CLIPS,
	COPIES_NAMES,
	DIVIDES,
	MISREADS,
	GLOWS,
	LIT
};

// The renderer it happens in, where it is not every one an engine has: its
// GL renderer (for opaque skins alone), its software renderer.
enum class renderer { ANY, GL, GL_OPAQUE_SKINS, SOFTWARE };

// What the engines of a row do with a model that fails a check: `most`,
// for a count, is the most they take.
struct limit_fact {
	check what;
	engine_set engines;
	long long most = 0;
	outcome does;
	misdraw how = misdraw::AS_OUTCOME;
	renderer where = renderer::ANY;
	// Of index 255: where the skin has fullbright colours too (1), where it
	// has none (-1), or whatever it has (0).
	int with_glow = 0;
	const char *source;
};

// Every row: the checks at load and the limits of what draws the model,
// then the pixels that glow.
std::span<const limit_fact> limit_facts();

// Whether the outcome leaves the model unloaded: the engine quits, ends
// the map or drops it.
bool refuses(outcome o);

// Whether a check is of the model's format, which the engines that do not
// load it are told of; the others look at what Quake's own layout holds.
bool is_format_check(check what);

// The palette indices that engine `e` draws glowing in the dark, unlit, in
// a skin of a model of the game `g` whose skin has pixels of the
// fullbright colours (GLOW_FIRST to GLOW_LAST) where `has_glow`: from the
// rows of GLOW and WHITE. None for Hexen II's names, whose palette's
// glowing colours were not read from its engines.
std::vector<int> glowing_indices(engine e, game g, bool has_glow);
