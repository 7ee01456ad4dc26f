// The command line of tevrin-flags, read as GNU programs read theirs:
// options in any order and among the files, long ones by any unambiguous
// beginning, their values after "=" or as the next argument; "--" ends the
// options.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "flags/run/run.h"

struct flags_options {
	run_settings settings;  // how the files are reported
	bool json = false;
	bool set = false;
	std::string expression;  // of --set
	bool explain = false;  // the table of the bits
	// Each model's name in the Quake folder FILE, and which copy each engine
	// loads, started with the game folders of `mods`.
	bool slots = false;
	std::vector<std::string> mods;
	bool help = false;
	bool version = false;
	std::vector<std::string> files;
};

// What an option takes: nothing (a switch), a game, an engine, a --set
// expression, a member pattern, a game folder.
enum class option_value { NONE, GAME, ENGINE, EXPRESSION, PATTERN, FOLDER };

// An option, by its long name and its short letter (0 for none), and its
// lines in the help: its name as the help shows it, and what it does, a
// line each (nullptr where the help makes the text itself, from the
// engines' names or the endings of the files; an empty text for an option
// that the line of another shows).
struct option_entry {
	const char *name;
	char letter;
	option_value value;
	bool *(*turns_on)(flags_options *options);  // a switch: what it sets
	const char *summary;  // what it does, in a few words, for the completions
	const char *shown;  // "-r, --recursive"
	const char *help;
	// A pattern's option: the list it adds its pattern to.
	std::vector<std::string> *(*patterns)(flags_options *options) = nullptr;
};

// Every option the command line takes.
std::span<const option_entry> option_table();

// The option that `name` (a long name without its dashes) names, exactly or
// by an unambiguous beginning; nullptr, with why, for none.
const option_entry *long_option(const std::string &name, std::string *error);

// Reads the arguments after the program's name. False, with what is wrong
// in `error`, for a usage error.
bool parse_options(int argc, char **argv, flags_options *options, std::string *error);

// What files dropped on the program in Explorer stand for: their report
// with every engine's notes, folders and archives whole.
inline constexpr const char *DROP_OPTIONS[] = { "--check", "-r" };

// True when the arguments after the program's name are files dropped on
// it, as Explorer gives them (full paths): one at least, and none an
// option.
bool dropped_files(int argc, char **argv);
