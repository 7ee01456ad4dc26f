// The command line of tevrin-flags, read as GNU programs read theirs:
// options in any order and among the files, long ones by any unambiguous
// beginning, their values after "=" or as the next argument; "--" ends the
// options.
#pragma once

#include <string>
#include <vector>

#include "flags/effects.h"
#include "flags/engines.h"

struct flags_options {
	game chosen_game = game::QUAKE;
	bool json = false;
	bool recursive = false;
	bool set = false;
	std::string expression;  // of --set
	bool check = false;  // the notes of each model
	bool strict = false;  // a note is a failure
	bool one_engine = false;  // only the notes of `engine`
	engine only = engine::QUAKESPASM;
	bool explain = false;  // the table of the bits
	std::vector<std::string> members;  // the --member patterns
	bool help = false;
	bool version = false;
	std::vector<std::string> files;
};

// Reads the arguments after the program's name. False, with what is wrong
// in `error`, for a usage error.
bool parse_options(int argc, char **argv, flags_options *options, std::string *error);
