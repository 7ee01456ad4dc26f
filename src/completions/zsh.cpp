// The zsh completions, for compinit, which loads them from $fpath by the
// program named in their first line.
#include "completions/shells.h"
#include "format/table.h"

namespace {

const char FLAGS_SCRIPT[] = R"(#compdef tevrin-flags
# zsh completion for tevrin-flags, made from the program's own tables when
# it was built: its options, the values they take, the effects' names and
# the endings of the files it reads.

local curcontext=$curcontext state state_descr line ret=1
typeset -A opt_args

_arguments -s -S : \
@OPTION_ARGUMENTS@
  '*:file:->files' && ret=0

# _arguments knows an option by its whole name alone: the value of one
# named by a beginning of its name, after "=" or as this word, is
# completed here.
if [[ $state == files ]]; then
  case $PREFIX in
@ABBREVIATED_EQUALS@
  (*)
    case $words[CURRENT-1] in
@ABBREVIATED@
    esac
    ;;
  esac
fi

case $state in
(game)
  local -a games=(@GAMES@)
  _describe -t games game games && ret=0
  ;;
(engine)
  local -a engines=(@ENGINES@)
  _describe -t engines engine engines && ret=0
  ;;
(terms)
  # The game of the effects' names: the last given before, or the first.
  local game=@DEFAULT_GAME@ i
  for (( i = 2; i < CURRENT; i++ )); do
    case $words[i] in
    (--) break ;;
    (@GAME_BEGINNINGS@) game=$words[i+1]; (( i++ )) ;;
    (@GAME_BEGINNINGS_EQUALS@) game=${words[i]#*=} ;;
    (@OTHER_VALUED@) (( i++ )) ;;
    esac
  done
  local -a names
  case $game in
@EFFECTS@
  esac
  # After the terms before and a sign; a comma after the name, gone where a
  # space or the end follows.
  compset -P '*,'
  compset -P '[+-]'
  _describe -t effects effect names -qS, && ret=0
  ;;
(pattern)
  _message pattern
  ;;
(folder)
  _files -/ && ret=0
  ;;
(files)
  # Models, archives and folders; any file where there are none.
  _files -g '*.(#i)(@ENDINGS@)(-.)' && ret=0
  ;;
esac
return ret
)";

const char TEVRIN_SCRIPT[] = R"(#compdef tevrin
# zsh completion for tevrin, made from the program's own tables when it
# was built: its switch, the ending of its models and the flag values it
# writes.

local ret=1
case $CURRENT in
(2|3)
  if (( CURRENT == 2 && $#words == 2 )); then
    local -a alone=(@HELP@)
    _describe -t switches switch alone && ret=0
  fi
  _path_files -g '*.(#i)@MODEL_ENDING@(-.)' && ret=0
  _path_files -/ && ret=0
  ;;
(4)
  local -a values=(@FLAG_VALUES@)
  _describe -V -t values 'flag value' values && ret=0
  ;;
esac
return ret
)";

// `text` for the brackets of an option's argument to _arguments.
std::string bracketed(const std::string &text)
{
	std::string escaped;
	for (char c : text) {
		if (c == '[' || c == ']' || c == ':' || c == '\\')
			escaped += '\\';
		escaped += c;
	}
	return "[" + escaped + "]";
}

// The items of _describe, quoted: "word:note".
std::string described(const std::vector<described_word> &words)
{
	std::vector<std::string> items;
	for (const described_word &d : words) {
		std::string word;
		for (char c : d.word) {
			if (c == ':' || c == '\\')
				word += '\\';
			word += c;
		}
		items.push_back(posix_quoted(word + ":" + d.note));
	}
	return joined(items, " ");
}

// The state of _arguments that completes each kind of value.
const struct value_of_state {
	option_value kind;
	const char *state;
} VALUE_STATES[] = {
	{ option_value::GAME, "game" },
	{ option_value::ENGINE, "engine" },
	{ option_value::EXPRESSION, "terms" },
	{ option_value::PATTERN, "pattern" },
	{ option_value::FOLDER, "folder" },
	{ option_value::NONE, "pattern" },
};

const char *value_state(option_value kind)
{
	return row_of(VALUE_STATES, &value_of_state::kind, kind)->state;
}

// The arms that find an option with a value by a beginning of its name:
// before "=" in this word, or as the word before.
std::string abbreviated_arms(const completion_words &words, bool equals)
{
	std::vector<std::string> arms;
	for (const completed_option &option : words.options) {
		if (option.value == option_value::NONE)
			continue;
		std::vector<std::string> patterns;
		for (const std::string &beginning : option.beginnings)
			patterns.push_back(beginning + (equals ? "=*" : ""));
		arms.push_back(std::string(equals ? "  (" : "    (") + joined(patterns, "|") +
		    ") " + (equals ? "compset -P '*='; " : "") +
		    "state=" + value_state(option.value) + " ;;");
	}
	return joined(arms, "\n");
}

// The argument to _arguments for each option: its names, what it does, and
// what its value is completed with. A switch or a value given once is not
// offered again; the member patterns add up, and may be given again.
std::string option_arguments(const completion_words &words)
{
	std::vector<std::string> lines;
	for (const completed_option &option : words.options) {
		// The value: its message, and the state that completes it.
		std::string value;
		if (option.value != option_value::NONE)
			value = std::string(":") +
			    (option.value == option_value::EXPRESSION ? "expression" :
									value_state(option.value)) +
			    ":->" + value_state(option.value);
		const bool valued = option.value != option_value::NONE;
		const std::string long_name = "--" + option.name + (valued ? "=" : "");
		const std::string rest = bracketed(option.summary) + value;
		if (option.letter == 0) {
			lines.push_back("  " + posix_quoted(long_name + rest) + " \\");
			continue;
		}
		const std::string letter = std::string("-") + option.letter + (valued ? "+" : "");
		const std::string exclusion = option.value == option_value::PATTERN ?
		    "'*'" :
		    posix_quoted(std::string("(-") + option.letter + " --" + option.name + ")");
		lines.push_back("  " + exclusion + "{" + letter + "," + long_name + "}" +
		    posix_quoted(rest) + " \\");
	}
	return joined(lines, "\n");
}

}  // namespace

std::string zsh_script(const completion_words &words, completed_program program)
{
	if (program == completed_program::TEVRIN)
		return filled(TEVRIN_SCRIPT,
		    { { "HELP", described({ words.help_switch }) },
			{ "MODEL_ENDING", words.model_ending },
			{ "FLAG_VALUES", described(words.flag_values) } });

	// The words that take the next as a value, but --game's.
	const completed_option *game_option = option_taking(words, option_value::GAME);
	std::vector<std::string> game_beginnings, game_equals, other_valued;
	for (const completed_option &option : words.options) {
		if (option.value == option_value::NONE)
			continue;
		for (const std::string &beginning : option.beginnings) {
			(&option == game_option ? game_beginnings : other_valued)
			    .push_back(beginning);
			if (&option == game_option)
				game_equals.push_back(beginning + "=*");
		}
		// The last of short letters standing together.
		if (option.letter != 0)
			(&option == game_option ? game_beginnings : other_valued)
			    .push_back(short_letters_ending(words, option.letter, "[@]#"));
	}
	std::vector<std::string> effects;
	for (const std::size_t g : games_default_last(words)) {
		effects.push_back("  (" + (g == 0 ? std::string("*") : words.games[g].word) +
		    ") names=(" + described(words.effects[g]) + ") ;;");
	}
	return filled(FLAGS_SCRIPT,
	    { { "OPTION_ARGUMENTS", option_arguments(words) }, { "GAMES", described(words.games) },
		{ "ENGINES", described(words.engines) }, { "DEFAULT_GAME", words.games[0].word },
		{ "GAME_BEGINNINGS", joined(game_beginnings, "|") },
		{ "GAME_BEGINNINGS_EQUALS", joined(game_equals, "|") },
		{ "OTHER_VALUED", joined(other_valued, "|") }, { "EFFECTS", joined(effects, "\n") },
		{ "ENDINGS", joined(words.endings, "|") },
		{ "ABBREVIATED_EQUALS", abbreviated_arms(words, true) },
		{ "ABBREVIATED", abbreviated_arms(words, false) } });
}
