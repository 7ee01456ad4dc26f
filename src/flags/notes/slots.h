// The notes of --check --slots for a model's name in a Quake folder
// (flags/slots/slots.h), each with its engines and why, in the words of
// texts.h: a copy that no engine loads, and which wins instead; engines
// that load another copy than most do, or none (by why: one beats it along
// their search, engines-differ; they do not read its archive,
// archive-unread; they match its name's case alone, case-differs; they do
// not search its folder, folder-not-searched; the shareware game,
// shareware); the replacement models drawn and the settings that turn
// them off or on; a replacement whose flags are not the .mdl's; FTE's
// .md1; the external skins drawn, and what they lose of the model's own
// skin; archives read in an order the engine does not define.
#pragma once

#include <functional>
#include <vector>

#include "flags/notes/notes.h"
#include "flags/slots/slots.h"

// Whether the image `file` of the tree has an alpha channel.
using alpha_reader = std::function<bool(int file)>;

// The notes of the slot `answer` of `tree`, its copies named under the
// Quake folder `root`; `layouts` gives the skins of a copy, `alpha` what an
// image holds.
std::vector<check_note> slot_notes(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const slot_answer &answer, const std::string &root,
    game names, const skin_reader &layouts, const alpha_reader &alpha);

// Reads the header and the census of the model `file` of the tree: false
// where it cannot.
using census_reader = std::function<bool(int file, mdl_header *header, model_census *census)>;

// The notes of each copy the slot's engines load, as --check makes them
// for the copy alone (notes.h), each for those of its engines that load
// that copy, and saying which copy it is of.
std::vector<check_note> copy_notes(const quake_tree &tree, const slot_answer &answer,
    const std::string &root, game names, const census_reader &census);

// Why the engine of `searches[engine]` does not load the copy `copy` of
// the slot: the copy it loads instead and why, or why it sees none; in the
// words of the notes.
std::string not_loaded_text(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const slot_answer &answer, std::size_t engine,
    int copy, const std::string &root);

// Whether the slot's engines load a copy other than the one most of them
// load, or none where there is a copy: a failure for --strict.
bool slot_differs(const slot_answer &answer);
