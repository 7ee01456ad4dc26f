/*
 * Turns the command line into a flags_options, driven by one table of options. parse_options sorts
 * each argument into a file, a long option or a run of short letters, looks options up with
 * long_option or find_short, and passes the entry with its value to apply, which checks the value
 * and stores it. The first refusal ends the parse with a message in `error`, and what earlier
 * arguments set stays set.
 */
#include "tevrin-flags/options.h"

#include <cstring>

#include "format/pattern.h"

namespace {

// An entry of kind NONE must have `turns_on` and one of kind PATTERN must have `patterns`, since
// both are called without a null check. The other kinds need neither, because apply knows where
// their values go. The order matters to long_option.
const option_entry OPTIONS[] = {
	{ "game", 0, option_value::GAME, nullptr, "name the effects as this game does",
	    "--game quake|hexen2",
	    "name the effects as this game does (quake); a\n"
	    "RAPO model is always named as in Hexen II" },
	{ "json", 0, option_value::NONE, [](flags_options *o) { return &o->json; },
	    "one JSON object a model, a line each", "--json",
	    "one JSON object a model, a line each" },
	{ "recursive", 'r', option_value::NONE,
	    [](flags_options *o) { return &o->settings.recursive; },
	    "every model and archive below a folder", "-r, --recursive", nullptr },
	{ "member", 'm', option_value::PATTERN, nullptr,
	    "the members of archives whose names match (may be given again)",
	    "-m, --member PATTERN",
	    "the members of archives whose names match PATTERN\n"
	    "(* ? [...], any case; may be given again)",
	    [](flags_options *o) { return &o->settings.members; } },
	{ "textures", 0, option_value::NONE, [](flags_options *o) { return &o->settings.textures; },
	    "each Half-Life model's textures, a row each", "--textures",
	    "after each Half-Life model, a row for each of its\n"
	    "textures, MODEL, the byte 0x1F, TEXTURE" },
	{ "texture", 0, option_value::PATTERN, nullptr,
	    "the textures whose names match (may be given again)", "--texture PATTERN",
	    "only the textures whose names match PATTERN; with\n"
	    "--set, their flags change, not their model's",
	    [](flags_options *o) { return &o->settings.texture_patterns; } },
	{ "set", 0, option_value::EXPRESSION, nullptr, "change the flags in place", "--set EXPR",
	    "change the flags of each model FILE in place, and of\n"
	    "the members --member selects in an archive" },
	{ "check", 0, option_value::NONE, [](flags_options *o) { return &o->settings.check; },
	    "the notes of what engines will do with each model", "--check",
	    "after each model, the notes of what engines will do\n"
	    "with its flags, its skins and its shape" },
	{ "strict", 0, option_value::NONE, [](flags_options *o) { return &o->settings.strict; },
	    "with --check, any note but what glows is a failure", "--strict",
	    "with --check, any note but what glows is a failure\n"
	    "(status 1)" },
	{ "engine", 0, option_value::ENGINE, nullptr,
	    "with --check, only the notes for one engine; with --slots, it alone",
	    "--engine ENGINE", nullptr },
	{ "slots", 0, option_value::NONE, [](flags_options *o) { return &o->slots; },
	    "which copy of each model each engine loads from a Quake folder", "--slots",
	    "for a Quake folder FILE (which holds id1 or data1),\n"
	    "each model's name and the copy each engine loads,\n"
	    "the replacement and the external skins it draws" },
	{ "mod", 0, option_value::FOLDER, nullptr,
	    "with --slots, a game folder the engines are started with (may be given again)",
	    "--mod NAME",
	    "with --slots, a game folder the engines are started\n"
	    "with, as -game NAME (may be given again, in order)",
	    nullptr },
	{ "explain", 0, option_value::NONE, [](flags_options *o) { return &o->explain; },
	    "the table of the bits and what each engine does with them", "--explain",
	    "the table of the bits: their names, and what each\n"
	    "engine does with them" },
	{ "help", 0, option_value::NONE, [](flags_options *o) { return &o->help; }, "the help",
	    "--help, --version", "this help; the version" },
	{ "version", 0, option_value::NONE, [](flags_options *o) { return &o->version; },
	    "the version", "--version", "" },
};

// The names `count` things are listed by, for the message of a wrong one:
// "a, b or c".
template <typename name_of> std::string choices(int count, name_of name)
{
	std::string names;
	// The first name is tested for before the last, so a single name gets no " or " in front.
	// Three names get "", ", " and " or ".
	for (int i = 0; i < count; i++)
		names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + name(i);
	return names;
}

// Takes in the option `found`, with its value.
bool apply(const option_entry &found, const std::string &value, flags_options *options,
    std::string *error)
{
	run_settings &settings = options->settings;
	switch (found.value) {
	// Only long switches come this way, with an empty value; parse_options sets short ones itself.
	case option_value::NONE:
		*found.turns_on(options) = true;
		return true;
	case option_value::GAME:
		if (!game_of_key(value, &settings.names)) {
			const std::vector<game> games = chosen_games();
			*error = "invalid game '" + value +
			    "': " + choices(static_cast<int>(games.size()), [&](int i) {
				    return game_key(games[static_cast<std::size_t>(i)]);
			    });
			return false;
		}
		return true;
	case option_value::PATTERN: {
		std::string why;
		// A pattern is checked before it is added, so the list never receives a refused one.
		// Repeats add up, in the order given.
		if (!valid_pattern(value, &why)) {
			*error = "--" + std::string(found.name) + " '" + value + "' " + why;
			return false;
		}
		found.patterns(options)->push_back(value);
		return true;
	}
	case option_value::ENGINE:
		if (!engine_named(value, &settings.only)) {
			*error = "invalid engine '" + value +
			    "': " + choices(ENGINE_COUNT, [](int i) {
				    return engine_name(static_cast<engine>(i));
			    });
			return false;
		}
		settings.one_engine = true;
		return true;
	case option_value::FOLDER:
		// An empty name is refused, and so is one with either slash on any platform: "hipnotic"
		// passes, "quake/hipnotic" does not.
		if (value.empty() || value.find_first_of("/\\") != std::string::npos) {
			*error = "--mod '" + value + "': a game folder's name, in the Quake folder";
			return false;
		}
		options->mods.push_back(value);
		return true;
	case option_value::EXPRESSION:
		// The repeat is recognised by `set`, not by the text, so an empty first expression, as in
		// "--set=", counts as given too.
		if (options->set) {
			*error = "option '--set' may be given once";
			return false;
		}
		options->set = true;
		options->expression = value;
		return true;
	}
	// Each case above returns, so only a value outside the enumerators gets here.
	return false;
}

const option_entry *find_short(char letter)
{
	// Entries without a short form hold 0 as their letter, which must not match a zero character.
	for (const auto &candidate : OPTIONS)
		if (candidate.letter != 0 && candidate.letter == letter)
			return &candidate;
	return nullptr;
}

}  // namespace

std::span<const option_entry> option_table()
{
	return OPTIONS;
}

// An exact name returns at once, even after a longer name has matched: "texture" first meets
// "textures", then its own entry. A second partial match ends the search, though, so a name that
// begins several others must not stand after two of them. An empty name, from "--=x", begins every
// entry and is ambiguous.
const option_entry *long_option(const std::string &name, std::string *error)
{
	const option_entry *found = nullptr;
	for (const auto &candidate : OPTIONS) {
		if (name == candidate.name)
			return &candidate;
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

bool parse_options(int argc, char **argv, flags_options *options, std::string *error)
{
	bool files_only = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		// After "--" even "-r" is a file. A lone "-" is a file too, and so is an empty argument,
		// whose first character reads as zero.
		if (files_only || arg == "-" || arg[0] != '-') {
			options->files.push_back(arg);
		} else if (arg == "--") {
			files_only = true;
		} else if (arg[1] == '-') {
			// The first "=" divides name from value, so "--set=a=b" has the value "a=b". In
			// "--game=quake" it is at 6, and 6 - 2 gives the four letters of the name.
			const std::size_t equals = arg.find('=');
			const std::string name = arg.substr(2,
			    equals == std::string::npos ? std::string::npos : equals - 2);
			const option_entry *found = long_option(name, error);
			if (found == nullptr)
				return false;
			const bool takes_value = found->value != option_value::NONE;
			std::string value;
			// Even "--json=", with nothing after the sign, is refused.
			if (!takes_value && equals != std::string::npos) {
				*error = "option '--" + std::string(found->name) +
				    "' doesn't allow an argument";
				return false;
			}
			if (takes_value && equals != std::string::npos) {
				// "--member=" gives an empty value and leaves the next argument alone.
				value = arg.substr(equals + 1);
			} else if (takes_value) {
				if (i + 1 == argc) {
					*error = "option '--" + std::string(found->name) +
					    "' requires an argument";
					return false;
				}
				// The next argument is the value whatever it looks like, even "-r" or "--";
				// advancing `i` keeps the loop from reading it again.
				value = argv[++i];
			}
			if (!apply(*found, value, options, error))
				return false;
		} else {
			// Short options, which may stand together: a switch, or one
			// whose value is the rest of the argument or the next one.
			for (std::size_t j = 1; j < arg.size(); j++) {
				const option_entry *found = find_short(arg[j]);
				if (found == nullptr) {
					*error = std::string("invalid option -- '") + arg[j] + "'";
					return false;
				}
				if (found->value == option_value::NONE) {
					*found->turns_on(options) = true;
					continue;
				}
				// A value is lacking only when this is the last letter of the last argument.
				if (j + 1 == arg.size() && i + 1 == argc) {
					*error = std::string("option requires an argument -- '") +
					    arg[j] + "'";
					return false;
				}
				// "-rm*.mdl" turns on `recursive` and gives "*.mdl" to `member`, as does "-rm"
				// followed by "*.mdl". An "=" is not skipped here: "-m=x" has the value "=x".
				const std::string value = j + 1 < arg.size() ? arg.substr(j + 1) :
									       argv[++i];
				if (!apply(*found, value, options, error))
					return false;
				// The rest of the argument was the value, so its characters must not be read as
				// letters.
				break;
			}
		}
	}
	return true;
}

bool dropped_files(int argc, char **argv)
{
	// Unlike parse_options, this counts a lone "-" as an option. With no arguments the loop does
	// nothing and the result is false.
	for (int i = 1; i < argc; i++)
		if (argv[i][0] == '-')
			return false;
	return argc > 1;
}
