// The notes of --check for a Half-Life studio model: what GoldSrc, Xash3D
// and FTE do with its flags and its textures' flags, from the survey of
// their sources, each check a row with its source (studio_checks.cpp).
// What the survey could not verify in GoldSrc (its client is closed) is
// said as likely, or not said.
#pragma once

#include <string>
#include <vector>

#include "flags/facts/notes.h"
#include "format/mdl_header.h"
#include "format/studio.h"

// The Half-Life engines: GoldSrc, Xash3D and FTE.
inline constexpr engine_set STUDIO_ENGINES = set_of(engine::GOLDSRC) | set_of(engine::XASH3D) |
    set_of(engine::FTE);

// Where a studio model's textures were found for its notes.
enum class textures_from { OWN, TEXTURE_FILE, MISSING, NOT_A_TEXTURE_FILE };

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

// The table of --explain for the studio words: each named bit of both
// words, its name and what the engines do with it, as aligned lines under
// a line of headings, or as JSON Lines.
std::string studio_explanation(bool json);
