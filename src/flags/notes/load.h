// The notes of what each engine does with a model itself as it loads and
// draws it, made from the engines' limits (facts/limits.h) in the words of
// notes/texts.h.
#pragma once

#include <vector>

#include "flags/facts/effects.h"
#include "flags/notes/notes.h"
#include "format/census.h"
#include "format/mdl_header.h"

// The notes of the engines' checks of the model whose header is `header`,
// its effects named as in `names`, of which `census` counted the skins and
// the shape: for each check a model fails, or each thing it has that the
// engines draw differently (its fullbright pixels), a note, with what each
// engine does. Counts and sizes are told for the engines that load the
// model's format; the format itself for those that do not.
std::vector<check_note> load_notes(const mdl_header &header, game names,
    const model_census &census);
