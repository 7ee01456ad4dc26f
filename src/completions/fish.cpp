// The fish completions, which fish loads from its folders by the
// program's name.
#include "completions/shells.h"
#include "format/table.h"

namespace {

// The template that fish_script fills. `complete -f` turns off fish's own file completion, so
// files come from __tevrin_flags_files, which asks fish to complete the same word for a command
// that has no completions. In __tevrin_flags_terms the walk starts at 2 because word 1 is the
// command, and it steps over the values of other options so that none is taken for --game. The
// fills of GAME_VALUED and OTHER_VALUED are alternatives of a regular expression anchored at both
// ends, so a word must match one of them whole.
const char FLAGS_SCRIPT[] =
    R"(# fish completion for tevrin-flags, made from the program's own tables when
# it was built: its options, the values they take, the effects' names and
# the endings of the files it reads.

# Models, archives and folders first, then any other file.
function __tevrin_flags_files
    set -l all (complete -C "__fish_command_without_completions "(commandline -ct))
    string match -ri -- '^.*\.(?:@ENDINGS@)$' $all
    string match -r -- '^.*/$' $all
    string match -vri -- '(?:\.(?:@ENDINGS@)|/)$' $all
end

function __tevrin_flags_games
    printf '%s\t%s\n' @GAMES@
end

function __tevrin_flags_engines
    printf '%s\t%s\n' @ENGINES@
end

# The effects' names for --set, after the terms before and a sign, of the
# game given before, or the first.
function __tevrin_flags_terms
    set -l token (string replace -r -- '^--[^=]*=' '' (commandline -ct))
    set -l head (string match -r -- '^.*,' $token)
    set -l term (string replace -r -- '^.*,' '' $token)
    set head "$head"(string match -r -- '^[+-]' $term)
    set -l game @DEFAULT_GAME@
    set -l words (commandline -opc)
    set -l i 2
    while test $i -le (count $words)
        if test $words[$i] = --
            break
        else if string match -qr -- '^(@GAME_VALUED@)$' $words[$i]
            set i (math $i + 1)
            set -q words[$i]; and set game $words[$i]
        else if string match -qr -- '^(@GAME_VALUED@)=' $words[$i]
            set game (string replace -r -- '^[^=]*=' '' $words[$i])
        else if string match -qr -- '^(@OTHER_VALUED@)$' $words[$i]
            set i (math $i + 1)
        end
        set i (math $i + 1)
    end
    set -l names
    switch $game
@EFFECTS@
    end
    for name in $names
        printf '%s%s\n' $head $name
    end
end

# The words after the options: the value of an option named by a beginning
# of its name (fish knows an option by its whole name), after "=" or as
# this word; otherwise the files.
function __tevrin_flags_arguments
    set -l token (commandline -ct)
    set -l before (commandline -opc)[-1]
    set -l option (string match -r -- '^--[^=]*=' $token)
@ABBREVIATED@
    __tevrin_flags_files
end

complete -c tevrin-flags -f
complete -c tevrin-flags -k -a '(__tevrin_flags_arguments)'
@OPTIONS@
)";

// __tevrin_argument counts the words before the cursor with the command among them, so a count of
// 1 means that argument 1 is being completed. For "alone" it takes the words of the whole command
// less those before, and one less again when the current word is not empty; 0 left means nothing
// follows.
const char TEVRIN_SCRIPT[] =
    R"(# fish completion for tevrin, made from the program's own tables when it
# was built: its switch, the ending of its models and the flag values it
# writes.

# Models and folders.
function __tevrin_models
    set -l all (complete -C "__fish_command_without_completions "(commandline -ct))
    string match -ri -- '^.*\.@MODEL_ENDING@$' $all
    string match -r -- '^.*/$' $all
end

# True when the word completed is argument $argv[1]; with "alone", when no
# other follows.
function __tevrin_argument
    set -l before (count (commandline -opc))
    test $before -eq $argv[1]; or return
    set -q argv[2]; or return 0
    set -l after (math (count (commandline -op)) - $before)
    set -l word (commandline -ct)
    test -n "$word"; and set after (math $after - 1)
    test $after -eq 0
end

function __tevrin_flag_values
    printf '%s\t%s\n' @FLAG_VALUES@
end

complete -c tevrin -f
complete -c tevrin -n '__tevrin_argument 1 alone' -a @HELP@ -d @HELP_NOTE@
complete -c tevrin -n '__tevrin_argument 1; or __tevrin_argument 2' -k -a '(__tevrin_models)'
complete -c tevrin -n '__tevrin_argument 3' -k -a '(__tevrin_flag_values)'
)";

// `word` as fish reads a word of -a: its wildcards and quotes escaped.
std::string fish_escaped(std::string_view word)
{
	// fish expands the argument of -a once more after reading its quotes, so a word needs both
	// this escaping and fish_quoted around it: "a?" becomes a\? here and 'a\\?' in the script,
	// which fish reads back as a\? and then as a?.
	std::string escaped;
	for (char c : word) {
		if (std::string_view("\\'\"?*{}[]()$<>|&;# ~").find(c) != std::string_view::npos)
			escaped += '\\';
		escaped += c;
	}
	return escaped;
}

// The arguments of printf '%s\t%s\n': each word and its note.
std::string pairs(const std::vector<described_word> &words)
{
	// printf repeats its format for every two arguments, so each word must bring exactly one note.
	// An empty note still gives '' and keeps the later pairs in step.
	std::vector<std::string> items;
	for (const described_word &d : words)
		items.push_back(fish_quoted(d.word) + " " + fish_quoted(d.note));
	return joined(items, " ");
}

// The effects of each game, named as a list of "name<TAB>note".
std::string effects_arms(const completion_words &words)
{
	std::vector<std::string> arms;
	// fish runs the first case that matches, so the default's '*' has to come last. It is quoted
	// to keep fish from expanding it to file names.
	for (const std::size_t g : games_default_last(words)) {
		arms.push_back("        case " +
		    (g == 0 ? std::string("'*'") : fish_quoted(words.games[g].word)));
		std::vector<std::string> names;
		// The tab is put in as a real character, since fish does not read \t inside single quotes.
		// When the names are printed, fish shows what follows the tab as the description.
		for (const described_word &d : words.effects[g])
			names.push_back(fish_quoted(d.word + "\t" + d.note));
		arms.push_back("            set names " + joined(names, " "));
	}
	return joined(arms, "\n");
}

// The function that completes each kind of value, or "" for none.
const struct value_function {
	option_value kind;
	const char *function;
} VALUE_FUNCTIONS[] = {
	{ option_value::GAME, "__tevrin_flags_games" },
	{ option_value::ENGINE, "__tevrin_flags_engines" },
	{ option_value::EXPRESSION, "__tevrin_flags_terms" },
	{ option_value::NONE, "" },
	{ option_value::PATTERN, "" },
	{ option_value::FOLDER, "__fish_complete_directories" },
};

const char *values_function(option_value kind)
{
	// The row is used without a test, so a new option_value needs its row in VALUE_FUNCTIONS.
	return row_of(VALUE_FUNCTIONS, &value_function::kind, kind)->function;
}

// The arms of __tevrin_flags_arguments: for each option with a value, its
// values after a beginning of its name and "=", or after a beginning as
// the word before.
std::string abbreviated_arms(const completion_words &words)
{
	std::vector<std::string> arms;
	for (const completed_option &option : words.options) {
		if (option.value == option_value::NONE)
			continue;
		const std::string names = "(" + joined(option.beginnings, "|") + ")";
		// A std::string rather than the pointer, so that "" can be tested with empty().
		const std::string values = values_function(option.value);
		// With "=" the whole token is being completed, so each value gets the typed beginning
		// back: for "--ga=" the candidates start with "--ga=". As a word of its own the value
		// needs no such prefix. The return is written even when there are no values to offer, as
		// otherwise the function would run on and offer files.
		arms.push_back("    if string match -qr -- '^" + names + "=' $token\n" +
		    (values.empty() ?
			    "" :
			    "        " + values + " | string replace -r -- '^' $option\n") +
		    "        return\n"
		    "    else if string match -qr -- '^" +
		    names + "$' $before\n" + (values.empty() ? "" : "        " + values + "\n") +
		    "        return\n"
		    "    end");
	}
	return joined(arms, "\n");
}

// A `complete` line for each option.
std::string option_lines(const completion_words &words)
{
	std::vector<std::string> lines;
	for (const completed_option &option : words.options) {
		std::string line = "complete -c tevrin-flags";
		if (option.letter != 0)
			line += std::string(" -s ") + option.letter;
		line += " -l " + option.name;
		const std::string values = values_function(option.value);
		// -x makes the option require a value and offers no files for it. The single quotes keep
		// the parentheses from running when the script is loaded, so the function runs at each
		// completion; a game option gets " -x -a '(__tevrin_flags_games)'", a pattern only " -x".
		if (option.value != option_value::NONE)
			line += " -x" + (values.empty() ? "" : " -a '(" + values + ")'");
		lines.push_back(line + " -d " + fish_quoted(option.summary));
	}
	return joined(lines, "\n");
}

}  // namespace

std::string fish_script(const completion_words &words, completed_program program)
{
	if (program == completed_program::TEVRIN)
		return filled(TEVRIN_SCRIPT,
		    { { "MODEL_ENDING", words.model_ending },
			{ "FLAG_VALUES", pairs(words.flag_values) },
			{ "HELP", fish_quoted(fish_escaped(words.help_switch.word)) },
			{ "HELP_NOTE", fish_quoted(words.help_switch.note) } });

	// Points into words.options, which lets the loop below tell this option by its address.
	const completed_option *game_option = option_taking(words, option_value::GAME);
	// The words that take the next as a value, as regular expressions:
	// --game's, and the others'.
	std::vector<std::string> game_valued, other_valued;
	for (const completed_option &option : words.options) {
		if (option.value == option_value::NONE)
			continue;
		// Compares addresses, so the loop must go by reference; a copy of the option would never
		// equal game_option.
		std::vector<std::string> &valued = &option == game_option ? game_valued :
									    other_valued;
		valued.insert(valued.end(), option.beginnings.begin(), option.beginnings.end());
		// The last of short letters standing together.
		if (option.letter != 0)
			valued.push_back(short_letters_ending(words, option.letter, "[@]*"));
	}
	// ENDINGS is joined with "|" because the script uses it inside a regular expression's group,
	// not as a file pattern.
	return filled(FLAGS_SCRIPT,
	    { { "ENDINGS", joined(words.endings, "|") }, { "GAMES", pairs(words.games) },
		{ "ENGINES", pairs(words.engines) }, { "DEFAULT_GAME", words.games[0].word },
		{ "GAME_VALUED", joined(game_valued, "|") },
		{ "OTHER_VALUED", joined(other_valued, "|") }, { "EFFECTS", effects_arms(words) },
		{ "OPTIONS", option_lines(words) }, { "ABBREVIATED", abbreviated_arms(words) } });
}
