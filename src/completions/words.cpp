/*
 * Collects what the scripts offer from the tables of options, games, effects, engines, endings and
 * flag values into one completion_words, and holds the text helpers that the shells' writers
 * share. A writer takes the words, quotes and joins them into pieces of script, and puts those in
 * its template with filled(). The games and effects lists run in parallel, and the first game is
 * the default; the writers rely on both.
 */
#include "completions/words.h"

#include <algorithm>

#include "checks/flag_value.h"
#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/facts/studio_flags.h"
#include "format/names.h"
#include "tevrin/switches.h"

namespace {

// The beginnings of `option`'s name that the command line takes for it, the
// name itself last.
std::vector<std::string> beginnings_of(const option_entry &option)
{
	std::vector<std::string> beginnings;
	const std::string name = option.name;
	std::string error;
	// Asks the command line's own lookup, so a beginning it does not resolve to this option is
	// left out. The match is by address: `option` must be the table's entry, not a copy.
	for (std::size_t size = 1; size <= name.size(); size++)
		if (long_option(name.substr(0, size), &error) == &option)
			beginnings.push_back("--" + name.substr(0, size));
	return beginnings;
}

}  // namespace

completion_words gathered_words()
{
	completion_words words;
	for (const option_entry &entry : option_table()) {
		words.options.push_back(
		    { entry.name, entry.letter, entry.value, entry.summary, beginnings_of(entry) });
		if (entry.letter != 0 && entry.value == option_value::NONE)
			words.switch_letters += entry.letter;
	}
	for (game g : chosen_games()) {
		words.games.push_back({ game_key(g), game_name(g) });
		std::vector<described_word> named;
		// The names the game takes, as --set reads them.
		for (const effect &e : effects())
			if (effect_bit(g, e.name) == e.bit)
				named.push_back({ e.name, e.note });
		// And those of Half-Life's two words, which --set takes for a
		// Half-Life model whatever the game (a texture's with --texture).
		for (const studio_bit &b : studio_bits()) {
			// A null name counts as taken, which also keeps it from being compared with a string.
			// As `named` grows in this loop, the first of two equal names wins.
			const bool taken = b.name == nullptr ||
			    std::any_of(named.begin(), named.end(),
				[&](const described_word &w) { return w.word == b.name; });
			if (!taken)
				named.push_back({ b.name,
				    std::string(b.word == studio_word::MODEL ?
					    "Half-Life: " :
					    "Half-Life texture: ") +
					b.note });
		}
		words.effects.push_back(named);
	}
	for (int i = 0; i < ENGINE_COUNT; i++)
		words.engines.push_back(
		    { engine_name(static_cast<engine>(i)), engine_title(static_cast<engine>(i)) });
	// The + 1 drops the leading dot, which the scripts write themselves.
	for (const char *ending : GAME_FILE_ENDINGS)
		words.endings.push_back(ending + 1);
	words.model_ending = MODEL_ENDING + 1;
	for (const flag_value &value : flag_values())
		words.flag_values.push_back({ std::to_string(value.value), value.effect });
	words.help_switch = { HELP_SWITCH, "the help, with the valid flag values" };
	return words;
}

std::vector<std::size_t> games_default_last(const completion_words &words)
{
	std::vector<std::size_t> order;
	// The remainder brings index 0 round to the end: three games give 1, 2, 0, and a single one
	// gives 0.
	for (std::size_t i = 1; i <= words.games.size(); i++)
		order.push_back(i % words.games.size());
	return order;
}

std::string short_letters_ending(const completion_words &words, char letter,
    std::string_view repeated)
{
	std::string pattern = "-";
	if (!words.switch_letters.empty()) {
		// `repeated` must hold an "@". With the letters "nq", "*([@])" and 'g' the result is
		// "-*([nq])g"; without switches it is "-g".
		const std::size_t at = repeated.find('@');
		pattern += std::string(repeated.substr(0, at)) + words.switch_letters +
		    std::string(repeated.substr(at + 1));
	}
	return pattern + letter;
}

const completed_option *option_taking(const completion_words &words, option_value kind)
{
	for (const completed_option &option : words.options)
		if (option.value == kind)
			return &option;
	// A pointer found above stays valid only while `words.options` lives unchanged.
	return nullptr;
}

std::string posix_quoted(std::string_view text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

std::string fish_quoted(std::string_view text)
{
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'' || c == '\\')
			quoted += '\\';
		quoted += c;
	}
	return quoted + "'";
}

std::vector<std::string> words_of(const std::vector<described_word> &described)
{
	std::vector<std::string> words;
	for (const described_word &d : described)
		words.push_back(d.word);
	return words;
}

std::string joined(const std::vector<std::string> &items, std::string_view separator)
{
	std::string text;
	for (std::size_t i = 0; i < items.size(); i++)
		text += (i == 0 ? "" : std::string(separator)) + items[i];
	return text;
}

std::string filled(std::string text,
    const std::vector<std::pair<std::string_view, std::string>> &fills)
{
	for (const auto &[name, value] : fills) {
		const std::string mark = "@" + std::string(name) + "@";
		// The search goes on after the inserted value, so a value holding its own mark cannot
		// loop. Later fills do search the values put in earlier.
		for (std::size_t at = text.find(mark); at != std::string::npos;
		     at = text.find(mark, at + value.size()))
			text.replace(at, mark.size(), value);
	}
	return text;
}
