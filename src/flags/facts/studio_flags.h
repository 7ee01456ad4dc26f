// The bits of a Half-Life studio model's two flags words: the model's own
// (at 136 of its header), and each texture's (at 64 of its record). Their
// names, the names other headers give them, what they do and where, each
// row with its source; and the bits an engine reads data for that a model
// compiled without them does not have.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Which of the two words a bit is of.
enum class studio_word { MODEL, TEXTURE };

struct studio_bit {
	studio_word word;
	int bit;
	const char *name;  // the name tevrin-flags gives it
	const char *alias;  // another name --set takes, or nullptr
	const char *note;  // what it does, and in which engine, in one line
	const char *source;  // where the survey of the engines read it
};

// Every named bit of both words, in the order of the bits.
const std::vector<studio_bit> &studio_bits();

// The name of bit `bit` of `word`, or nullptr; the bit named `name` (its
// name or its alias, its case aside), or -1.
const char *studio_bit_name(studio_word word, int bit);
int studio_bit_of(studio_word word, std::string_view name);

// The bits of `word` that make Xash3D read data a model does not have
// unless it was compiled for them: the model's bone information and bone
// weights (bits 30 and 31), a texture's coordinates as half floats (bit
// 31).
uint32_t studio_unsafe_bits(studio_word word);
