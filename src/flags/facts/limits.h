// What each engine does with a model itself as it loads and draws it: the
// limits and checks of its loader and renderer, from a survey of the
// engines' own sources (each row of limits.cpp with its file and line).
// The notes of --check (notes.h) are made from them.
#pragma once

#include <cstdint>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/facts/notes.h"
#include "format/census.h"
#include "format/mdl_header.h"

// What an engine does with a model that fails one of its checks: quits
// the game (Sys_Error), ends the map (Host_Error), drops the model with a
// line on the console, reads or writes out of bounds with no check, draws
// it wrong; or, for what is no fault, draws some of it otherwise (its
// fullbright pixels).
enum class outcome { QUITS, ENDS_MAP, DROPS, OUT_OF_BOUNDS, DRAWS_WRONG, DRAWS_OTHERWISE };

// The notes of the engines' checks of the model whose header is `header`,
// its effects named as in `names`, of which `census` counted the skins and
// the shape: for each check a model fails, or each thing it has that the
// engines draw differently (its fullbright pixels), a note, with what each
// engine does. Counts and sizes are told for the engines that load the
// model's format; the format itself for those that do not.
std::vector<check_note> load_notes(const mdl_header &header, game names,
    const model_census &census);

// The palette indices that engine `e` draws glowing in the dark, unlit, in
// a skin of a model of the game `g` whose skin has pixels of the
// fullbright colours (GLOW_FIRST to 254) where `has_glow`: from the rows
// the notes of what glows are made of. None for Hexen II's names, whose
// palette's glowing colours the survey did not read.
std::vector<int> glowing_indices(engine e, game g, bool has_glow);
