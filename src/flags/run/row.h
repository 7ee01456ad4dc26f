// What a run finds of each model, and hands to its sink: the value every
// front end receives, to print it or to show it.
#pragma once

#include <string_view>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/notes/notes.h"
#include "format/mdl_header.h"
#include "format/studio.h"

// One model: a model file, or a member of an archive. The names are the
// caller's, and need last only as long as the call that is given the row.
struct model_row {
	std::string_view file;
	std::string_view member;  // empty for a model file
	bool in_archive = false;
	mdl_header header;
	game names;  // the game whose effect names it is shown with
	const std::vector<check_note> *notes = nullptr;  // with --check, what it says of the model
	// With --textures, a studio model's textures (none where they could not
	// be read); where they were found, and the name of the texture file
	// that holds them, or would (empty for the model's own).
	const std::vector<studio_texture> *textures = nullptr;
	textures_from from = textures_from::OWN;
	std::string_view texture_file;
};
