// The bash completions, on the functions of bash-completion, which loads
// them from its folder by the program's name.
#include "completions/shells.h"

namespace {

// The template that bash_script fills. _tevrin_flags_valued answers in REPLY with the long name
// without dashes, and the test against GAME_OPTION and the arms of VALUES rely on that spelling.
// The loop steps over an option's value so that it is not read as an option itself. It stops
// before the word at the cursor, which `_init_completion -s` has split at "=" into prev and cur,
// hence the separate test of split. ENDINGS and OPTIONS stand between single quotes, so their
// fills must hold none.
const char FLAGS_SCRIPT[] =
    R"(# bash completion for tevrin-flags                         -*- shell-script -*-
# Made from the program's own tables when it was built: its options, the
# values they take, the effects' names and the endings of the files it reads.

# The option that takes the next word as its value, by any unambiguous
# beginning of its long name or as the last of short letters standing
# together: its long name in REPLY. False for any other word.
_tevrin_flags_valued()
{
    case $1 in
@VALUED@
    *) return 1 ;;
    esac
}

# The effects' names of the game $1 for --set, after the terms before and
# a sign; no space after one, where a comma may follow.
_tevrin_flags_terms()
{
    compopt -o nospace 2>/dev/null
    local head= term=$cur names
    if [[ $term == *,* ]]; then
        head=${term%,*},
        term=${term##*,}
    fi
    if [[ $term == [+-]* ]]; then
        head+=${term:0:1}
        term=${term:1}
    fi
    case $1 in
@GAMES@
    esac
    COMPREPLY=($(compgen -P "$head" -W "$names" -- "$term"))
}

# Models, archives and folders; any file where there are none.
_tevrin_flags_files()
{
    _filedir '@ENDINGS@'
    ((${#COMPREPLY[@]})) || _filedir
}

_tevrin_flags()
{
    local cur prev words cword split
    _init_completion -s || return

    # The words before: the game of the effects' names, the option whose
    # value this word is, and whether "--" has ended the options.
    local game=@DEFAULT_GAME@ wants= i REPLY
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _tevrin_flags_files
            return
        elif [[ ${words[i]} == --*=* ]]; then
            if _tevrin_flags_valued "${words[i]%%=*}" && [[ $REPLY == @GAME_OPTION@ ]]; then
                game=${words[i]#*=}
            fi
        elif _tevrin_flags_valued "${words[i]}"; then
            if ((i + 1 == cword)); then
                wants=$REPLY
            elif [[ $REPLY == @GAME_OPTION@ ]]; then
                game=${words[i + 1]}
            fi
            ((i++))
        fi
    done
    if [[ $split == true ]] && _tevrin_flags_valued "$prev"; then
        wants=$REPLY
    fi

    case $wants in
@VALUES@
    *)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '@OPTIONS@' -- "$cur"))
        else
            _tevrin_flags_files
        fi
        ;;
    esac
} &&
    complete -F _tevrin_flags tevrin-flags
)";

// HELP stands bare in the script and so must be filled in already quoted, while MODEL_ENDING and
// FLAG_VALUES get their quotes here. The help switch is offered only while the first argument is
// the sole one; arguments 1 and 2 take models and argument 3 a flag value.
const char TEVRIN_SCRIPT[] =
    R"(# bash completion for tevrin                               -*- shell-script -*-
# Made from the program's own tables when it was built: its switch, the
# ending of its models and the flag values it writes.

_tevrin()
{
    local cur prev words cword
    _init_completion || return

    case $cword in
    1 | 2)
        _filedir '@MODEL_ENDING@'
        if ((cword == 1 && ${#words[@]} == 2)) && [[ @HELP@ == "$cur"* ]]; then
            # Quoted as a file's name would be.
            compopt -o filenames 2>/dev/null
            COMPREPLY+=(@HELP@)
        fi
        ;;
    3)
        # In the order of the table.
        compopt -o nosort 2>/dev/null
        COMPREPLY=($(compgen -W '@FLAG_VALUES@' -- "$cur"))
        ;;
    esac
} &&
    complete -F _tevrin tevrin
)";

// The pattern of the endings, in any case: "[mM][dD][lL]|[pP][aA][kK]".
std::string any_case(const std::vector<std::string> &endings)
{
	std::vector<std::string> patterns;
	for (const std::string &ending : endings) {
		std::string pattern;
		// Only a to z become a bracket pair: "pk3" gives "[pP][kK]3", while a capital in the table
		// would match only itself.
		for (char c : ending)
			pattern += c >= 'a' && c <= 'z' ?
			    std::string{ '[', c, static_cast<char>(c - 'a' + 'A'), ']' } :
			    std::string(1, c);
		patterns.push_back(pattern);
	}
	return joined(patterns, "|");
}

// The case patterns of the words that take the next one as a value: the
// long options' beginnings, and short letters after any switches'.
std::string valued_arms(const completion_words &words)
{
	std::vector<std::string> arms;
	for (const completed_option &option : words.options) {
		if (option.value == option_value::NONE)
			continue;
		// A copy, since the pattern for the short letter is added to it and `words` is const.
		std::vector<std::string> patterns = option.beginnings;
		if (option.letter != 0)
			patterns.push_back(short_letters_ending(words, option.letter, "*([@])"));
		// The name goes out without dashes, as value_arms writes its labels and bash_script fills
		// GAME_OPTION; the three must stay alike.
		arms.push_back("    " + joined(patterns, " | ") + ") REPLY=" + option.name + " ;;");
	}
	return joined(arms, "\n");
}

// What each option's value is completed with.
std::string value_arms(const completion_words &words)
{
	std::vector<std::string> arms;
	for (const completed_option &option : words.options) {
		std::string what;
		switch (option.value) {
		case option_value::NONE:
			// Continues the loop over the options, so a switch gets no arm.
			continue;
		case option_value::GAME:
			// The names are joined by blanks because compgen -W splits its list into words again;
			// the quotes only carry the list whole through the script.
			what = "COMPREPLY=($(compgen -W " +
			    posix_quoted(joined(words_of(words.games), " ")) + " -- \"$cur\"))";
			break;
		case option_value::ENGINE:
			what = "COMPREPLY=($(compgen -W " +
			    posix_quoted(joined(words_of(words.engines), " ")) + " -- \"$cur\"))";
			break;
		case option_value::EXPRESSION:
			// Passes on the script's own variable, whose value is known only when the user
			// completes a word.
			what = "_tevrin_flags_terms \"$game\"";
			break;
		case option_value::PATTERN:
			// The empty arm is needed: without it the word would fall to the script's last arm,
			// which offers options or files.
			arms.push_back("    " + option.name + ") ;; # a pattern: nothing to offer");
			continue;
		case option_value::FOLDER:
			what = "COMPREPLY=($(compgen -d -- \"$cur\"))";
			break;
		}
		arms.push_back("    " + option.name + ") " + what + " ;;");
	}
	return joined(arms, "\n");
}

}  // namespace

std::string bash_script(const completion_words &words, completed_program program)
{
	if (program == completed_program::TEVRIN)
		return filled(TEVRIN_SCRIPT,
		    { { "MODEL_ENDING", any_case({ words.model_ending }) },
			{ "HELP", posix_quoted(words.help_switch.word) },
			{ "FLAG_VALUES", joined(words_of(words.flag_values), " ") } });

	std::vector<std::string> options;
	for (const completed_option &option : words.options) {
		options.push_back("--" + option.name);
		if (option.letter != 0)
			options.push_back(std::string("-") + option.letter);
	}
	// Each game's names, the default's for any other word, last.
	std::vector<std::string> games;
	for (const std::size_t g : games_default_last(words)) {
		// A case takes the first arm that matches, so "*" must come after the named games.
		// effects[g] belongs to games[g], as both lists are filled in step.
		games.push_back("    " + (g == 0 ? std::string("*") : words.games[g].word) +
		    ") names=" + posix_quoted(joined(words_of(words.effects[g]), " ")) + " ;;");
	}
	// Looked up by the kind of its value, so the script follows the option if its name changes in
	// the table.
	const completed_option *game_option = option_taking(words, option_value::GAME);
	return filled(FLAGS_SCRIPT,
	    { { "VALUED", valued_arms(words) }, { "GAMES", joined(games, "\n") },
		{ "ENDINGS", any_case(words.endings) }, { "DEFAULT_GAME", words.games[0].word },
		{ "GAME_OPTION", game_option != nullptr ? game_option->name : "" },
		{ "VALUES", value_arms(words) }, { "OPTIONS", joined(options, " ") } });
}
