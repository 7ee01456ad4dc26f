// Each model's name in a Quake folder (a slot: "progs/missile.mdl", in
// lower case as the games' code asks for it), every copy of it, and, for
// each engine, the copy its search finds (search.h), the replacement model
// it draws in its place, the flags it then uses and where they come from,
// and the external skin images it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flags/slots/search.h"
#include "flags/slots/tree.h"

// The skins of a Quake model as an engine draws external images on them:
// for each skin, how many images it has and whether it is a group; and
// whether any of its pixels are of the fullbright colours. `known` false
// where they could not be read.
struct skin_layout {
	bool known = false;
	std::vector<int> images;  // 0 for a single skin, else its group's count
	bool glows = false;
};

// Reads the skins of the model `file` of the tree, for a slot whose
// external images an engine may draw.
using skin_reader = std::function<skin_layout(int file)>;

// What an engine does with a slot.
struct engine_answer {
	engine who = engine::QUAKESPASM;
	int copy = -1;  // the file its search finds, or -1
	int copy_at = -1;  // where along its search
	// It does not load that copy: its format is not one it loads in a
	// model's place (it quits or drops it), or it is no model.
	bool refused = false;
	int replacement = -1;  // the model it draws in the copy's place
	int replacement_at = -1;
	// The flags it uses, and the file it takes them from (-1: none, the
	// flags are 0 because the format gives none); unknown where it loads
	// nothing.
	bool flags_known = false;
	uint32_t flags = 0;
	int flags_file = -1;
	std::vector<int> skins;  // the external images it draws, each skin's and their glows
	// With its setting turned on (a replacement off as shipped), the
	// replacement it would draw, and its flags then.
	int would_replace = -1;
	uint32_t would_flags = 0;
	// An image it finds for a skin and does not draw (vkQuake's .lmp).
	int refused_skin = -1;
	// A replacement taken from an earlier folder than the model's, as the
	// last ending tried (inferred).
	bool replacement_anyway = false;
};

struct slot_answer {
	std::string name;
	std::vector<int> copies;  // every file of the name, in the tree's order
	std::vector<engine_answer> engines;  // in the order of the searches
};

// Gives `visit` each slot of `tree`: every name of a model (a name ending
// in .mdl) in lower case, in byte order, with its copies and each
// engine's answer along `searches`, an answer that lasts for the call.
// `skins` reads a copy's skins where an engine may draw external images on
// them.
void for_each_slot(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const skin_reader &skins,
    const std::function<void(const slot_answer &answer)> &visit);

// Every slot's answer, as for_each_slot gives them.
std::vector<slot_answer> answer_slots(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const skin_reader &skins);

// Whether `file` is a Quake model of version 6 ("IDPO"), whose flags the
// engines that take a model's flags from "the .mdl" read.
bool is_quake_model(const quake_tree &tree, int file);
