// The words of the notes of --check: lists of names, engines, images and
// bits as a sentence gives them, numbers as a reader reads them, and the
// words that agree with how many things a note speaks of.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flags/facts/engines.h"
#include "format/skins.h"

// `words` joined by ", ", and the last two by `last` (" and ").
std::string word_list(const std::vector<std::string> &words, const char *last = ", ");

// `words` as a list: "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string> &words);

// The engines of `set`, by their own names: "QuakeSpasm, ironwail and FTE";
// in the order of `order` where it is given.
std::string titles(engine_set set);
std::string titles(engine_set set, std::span<const engine> order);

// The words that agree with one thing or with more.
struct agreeing {
	const char *many, *one;
};
inline constexpr agreeing SHOW = { "show", "shows" }, DRAW = { "draw", "draws" },
			  HAVE = { "have", "has" }, ARE = { "are", "is" },
			  TAKE = { "take", "takes" }, GIVE = { "give", "gives" },
			  LOAD = { "load", "loads" }, MAKE = { "make", "makes" },
			  DO = { "do", "does" }, READ = { "read", "reads" },
			  USE = { "use", "uses" }, ADD = { "add", "adds" },
			  FIND = { "find", "finds" }, KEEP = { "keep", "keeps" },
			  REPLACE = { "replace", "replaces" }, TURN = { "turn", "turns" };

// The word that agrees with `count` things.
const char *agreeing_with_count(uint64_t count, agreeing word);

// The word that agrees with the bits of `bits`: the engines of a set, the
// bits of a field.
const char *agreeing_with_bits(uint32_t bits, agreeing word);

// The images of a census, by name: "skin 0, skin 1 image 2 and 3 more".
std::string image_names(const std::vector<skin_image> &first, uint64_t count);

// The bits of `bits` as a list: "bits 8, 9 and 31", "bit 31".
std::string bit_list(uint32_t bits);

// A count as the notes write it, its thousands apart: "2,114".
std::string counted(uint64_t count);
