// What the page's module keeps between the calls its script makes: a
// session, which the script opens, passes to every call, and closes. Its
// rows, as the report gave them and as examining each found it; the change
// of a file under way; the model shown in 3D.
#pragma once

#include <string>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "format/census.h"
#include "format/frames.h"
#include "format/inflate.h"
#include "format/mdl_header.h"
#include "format/reader.h"
#include "format/skins.h"
#include "format/studio.h"
#include "format/zip_rewrite.h"

// A row of the table: where its model is, and what examining it found (its
// skins' and shape's census, for its notes, and why its first skin cannot
// be previewed, if it cannot). The preview's pixels are read anew each
// time the row is drawn: no row keeps its skin.
struct web_row {
	int fd;
	std::string file, member;
	bool in_archive;
	mdl_header header;
	game names;
	model_place place;
	model_census census;
	bool examined = false;
	std::string skin_problem;  // of the preview, once examined; empty for none
	// A Half-Life model's textures (their pixels of index 255 counted once
	// it is examined), where they came from, and its texture file's name.
	std::vector<studio_texture> textures;
	textures_from from = textures_from::OWN;
	std::string texture_file;
};

// The change of a file under way: the flags its script gives its rows
// (id, word, flags, in triples: web_change_room); for a zip archive, the plan, each member's new data
// (its flags put in, then deflated by the page where it is deflated), and
// the bytes of the pieces made anew.
struct file_change {
	std::vector<double> wanted;
	int fd = -1;
	zip_plan plan;
	std::vector<std::vector<unsigned char>> data;
	std::string bytes;
};

// The model shown in 3D: its bytes as the script read them, its shape, its
// first skin's images (palette indices), and those in colour.
struct web_view {
	std::vector<unsigned char> bytes;
	model_shape shape;
	std::vector<skin_frame> skins;
	std::vector<std::vector<unsigned char>> colours;
};

struct web_session {
	std::vector<web_row> rows;
	// The rows and problems of the report under way not yet handed to the
	// script, as the elements of a JSON array, and how many.
	std::string batch;
	std::size_t batched = 0;
	std::string reply;  // the last text given to the script
	std::vector<unsigned char> pixels;  // the last preview, in colour
	file_change change;
	web_view view;
	// The files of a folder opened, for its slots (slots.cpp): each path,
	// and the file the page holds it as.
	std::vector<std::pair<std::string, int>> slot_files;
	std::vector<unsigned char> paths;  // for web_paths_order
};

// The row `id` of the session.
web_row &row_of(web_session *session, int id);

// The engine a row is shown as: `only` (as engine_name numbers them), or,
// for -1, its game's own.
engine shown_engine(const web_row &row, int only);

// Reads the bytes of the model of `row` with `read`, within `size` of
// them, from where the row's place says.
byte_reader model_reader(const web_row &row, long long size, inflation *stream);
