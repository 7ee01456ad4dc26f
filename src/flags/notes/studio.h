// The notes of --check for a Half-Life studio model: what GoldSrc, Xash3D
// and FTE do with its flags and its textures' flags, made from their
// checks (facts/studio_checks.h) and the studio bits' table
// (facts/studio_flags.h), in the words of notes/texts.h.
#pragma once

#include <string>
#include <vector>

#include "flags/notes/notes.h"
#include "format/mdl_header.h"
#include "format/studio.h"

// What the notes of a studio model are made from: its header, the size of
// its file (or member), its textures (every one, its pixels of index 255
// counted) and where they came from, by the name of its texture file.
struct studio_census {
	const mdl_header *header;
	long long size;
	const std::vector<studio_texture> *textures;
	textures_from from;
	std::string texture_file;
};

std::vector<check_note> studio_notes(const studio_census &census);
