/*
 * Turns the command line into a flags_options in one pass from left to right. parse_options sorts
 * each argument into a file, a long option or a group of short ones; find_long looks a long name
 * up in LONG_OPTIONS, and apply stores its effect, for -m as well. The first error ends the pass
 * with false and a message, and what earlier arguments set stays in `options`.
 */
#include "flags/options.h"

#include "format/pattern.h"

#include <cstring>

namespace {

// A long option: a switch sets its member; the others take a value.
struct long_option {
	const char *name;
	// Null for an option that takes a value; apply then tells it by its name.
	bool flags_options::*on;
	bool takes_value;
};

const long_option LONG_OPTIONS[] = {
	{ "game", nullptr, true },
	{ "json", &flags_options::json, false },
	{ "recursive", &flags_options::recursive, false },
	{ "set", nullptr, true },
	{ "check", &flags_options::check, false },
	{ "strict", &flags_options::strict, false },
	{ "engine", nullptr, true },
	{ "member", nullptr, true },
	{ "explain", &flags_options::explain, false },
	{ "help", &flags_options::help, false },
	{ "version", &flags_options::version, false },
};

// The engines' names, for the message of a wrong one.
std::string engine_names()
{
	std::string names;
	// The test for the first comes before the one for the last, so a single name gets no
	// separator; three read "a, b or c".
	for (int i = 0; i < ENGINE_COUNT; i++)
		names += std::string(i == 0            ? "" :
				 i + 1 == ENGINE_COUNT ? " or " :
							 ", ") +
		    engine_name(static_cast<engine>(i));
	return names;
}

// Takes in the long option `found`, with its value.
bool apply(const long_option &found, const std::string &value, flags_options *options,
    std::string *error)
{
	if (found.on != nullptr) {
		options->*found.on = true;
	} else if (strcmp(found.name, "game") == 0) {
		if (value != "quake" && value != "hexen2") {
			*error = "invalid game '" + value + "': quake or hexen2";
			return false;
		}
		options->chosen_game = value == "quake" ? game::QUAKE : game::HEXEN2;
	} else if (strcmp(found.name, "member") == 0) {
		std::string why;
		if (!check_pattern(value, &why)) {
			*error = "--member '" + value + "' " + why;
			return false;
		}
		options->members.push_back(value);
	} else if (strcmp(found.name, "engine") == 0) {
		if (!engine_named(value, &options->only)) {
			*error = "invalid engine '" + value + "': " + engine_names();
			return false;
		}
		options->one_engine = true;
	} else {
		// Every valued option without a branch above lands here, so a new one needs its own. A
		// second --set is refused, while a later --game or --engine replaces the earlier one and
		// --member adds up.
		if (options->set) {
			*error = "option '--set' may be given once";
			return false;
		}
		options->set = true;
		options->expression = value;
	}
	return true;
}

// The long option that `name` names, exactly or by an unambiguous
// beginning; nullptr, with why, for none.
const long_option *find_long(const std::string &name, std::string *error)
{
	const long_option *found = nullptr;
	for (const auto &candidate : LONG_OPTIONS) {
		// An exact name wins at once, even if it also begins a longer one.
		if (name == candidate.name)
			return &candidate;
		// Compares only the length typed: "se" finds set, "s" fits both set and strict. An empty
		// name, as in "--=x", fits all and ends as ambiguous.
		if (strncmp(candidate.name, name.c_str(), name.size()) != 0)
			continue;
		if (found != nullptr) {
			*error = "option '--" + name + "' is ambiguous";
			return nullptr;
		}
		found = &candidate;
	}
	if (found == nullptr)
		*error = "unrecognized option '--" + name + "'";
	return found;
}

}  // namespace

bool parse_options(int argc, char **argv, flags_options *options, std::string *error)
{
	bool files_only = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		// An empty argument counts as a file too: its arg[0] is the terminating null, not '-'.
		if (files_only || arg == "-" || arg[0] != '-') {
			options->files.push_back(arg);
		} else if (arg == "--") {
			files_only = true;
		} else if (arg[1] == '-') {
			const std::size_t equals = arg.find('=');
			// For "--game=quake" `equals` is 6, so the name is the 4 characters from index 2.
			const std::string name = arg.substr(2,
			    equals == std::string::npos ? std::string::npos : equals - 2);
			const long_option *found = find_long(name, error);
			if (found == nullptr)
				return false;
			std::string value;
			if (!found->takes_value && equals != std::string::npos) {
				*error = "option '--" + std::string(found->name) +
				    "' doesn't allow an argument";
				return false;
			}
			// "--set=" gives an empty value here and doesn't reach for the next argument.
			if (found->takes_value && equals != std::string::npos) {
				value = arg.substr(equals + 1);
			} else if (found->takes_value) {
				if (i + 1 == argc) {
					*error = "option '--" + std::string(found->name) +
					    "' requires an argument";
					return false;
				}
				// The next argument is taken whatever it looks like, even "--" or one that begins
				// with '-'.
				value = argv[++i];
			}
			if (!apply(*found, value, options, error))
				return false;
		} else {
			// Short options, which may stand together: -r, and -m, whose
			// value is the rest of the argument or the next one.
			for (std::size_t j = 1; j < arg.size(); j++) {
				if (arg[j] == 'r') {
					options->recursive = true;
					continue;
				}
				if (arg[j] != 'm') {
					*error = std::string("invalid option -- '") + arg[j] + "'";
					return false;
				}
				// Makes sure that the ++i below stays inside argv.
				if (j + 1 == arg.size() && i + 1 == argc) {
					*error = "option requires an argument -- 'm'";
					return false;
				}
				// "-rmx" sets recursive, then takes "x" as the pattern.
				const std::string value = j + 1 < arg.size() ? arg.substr(j + 1) :
									       argv[++i];
				// "member" is an exact name in the table, so the result is never null.
				if (!apply(*find_long("member", error), value, options, error))
					return false;
				break;
			}
		}
	}
	return true;
}
