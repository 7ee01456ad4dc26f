// What the completion scripts offer, gathered from the programs' tables,
// and the quoting of the shells they are written for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tevrin-flags/options.h"

// A word offered, with what it means.
struct described_word {
	std::string word;
	std::string note;
};

struct completed_option {
	std::string name;  // long, without the dashes
	char letter;  // short, or 0
	option_value value;
	std::string summary;
	// The beginnings of `name` that name it alone, as the command line
	// takes them, with dashes: "--g", "--ga", ..., "--game".
	std::vector<std::string> beginnings;
};

struct completion_words {
	std::vector<completed_option> options;
	std::string switch_letters;  // the short letters of the options that take no value
	std::vector<described_word> games;  // as --game takes them; the first is the default
	// Of each of `games`, and after them those of Half-Life's words.
	std::vector<std::vector<described_word>> effects;
	std::vector<described_word> engines;  // as --engine takes them
	std::vector<std::string> endings;  // of the files tevrin-flags takes: "mdl", "pak", ...
	std::string model_ending;  // of those tevrin takes: "mdl"
	std::vector<described_word> flag_values;  // tevrin's rewrite mode writes
	described_word help_switch;  // tevrin's
};

// The words, from the tables.
completion_words gathered_words();

// The indices of `words.games` with the default, the first, last: the
// order of a shell's case, whose last arm takes any other word.
std::vector<std::size_t> games_default_last(const completion_words &words);

// The pattern of a word of short letters standing together that ends in
// `letter`: "-" and the letters of the switches, repeated as `repeated`
// says in the shell's patterns ("*([@])" in bash, "[@]#" in zsh, "[@]*" in
// a regular expression, where @ stands for the letters), then `letter`.
std::string short_letters_ending(const completion_words &words, char letter,
    std::string_view repeated);

// The option of `words` that takes a value of `kind`; nullptr for none.
const completed_option *option_taking(const completion_words &words, option_value kind);

// `text` in single quotes, for bash and zsh ('it'\''s'), and for fish
// ('it\'s').
std::string posix_quoted(std::string_view text);
std::string fish_quoted(std::string_view text);

// The words of `described`, without their notes.
std::vector<std::string> words_of(const std::vector<described_word> &described);

// `items` joined by `separator`.
std::string joined(const std::vector<std::string> &items, std::string_view separator);

// `text` with each "@NAME@" of `fills` replaced.
std::string filled(std::string text,
    const std::vector<std::pair<std::string_view, std::string>> &fills);
