// The bits of a Half-Life studio model's two flags words: the model's own
// (at 136 of its header), and each texture's (at 64 of its record). Their
// names, the names other headers give them, what they do and where, each
// row with its source: those Xash3D alone gives a meaning, and those it
// reads data for that a model compiled without them does not have.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Which of the two words a bit is of.
enum class studio_word { MODEL, TEXTURE };

struct studio_bit {
	studio_word word;
	int bit;
	const char *name;  // the name tevrin-flags gives it; nullptr for bitN
	const char *alias;  // another name --set takes, or nullptr
	// What it does, and in which engine, in one line; nullptr for a bit
	// that means something in Xash3D alone, which `xash3d_alone` says.
	const char *note;
	const char *source;  // the engines' files and lines that say it
	// Of a bit that means something in Xash3D alone: what it does there,
	// after "it" ("marks bump maps ..."); nullptr for the others.
	const char *xash3d_alone = nullptr;
	// Of a bit that makes Xash3D read what a model compiled without it
	// does not hold: what it then reads, after "Xash3D then reads";
	// nullptr for the others.
	const char *unsafe = nullptr;
};

// Every bit of both words that a row tells of, in the order of the words
// and of their bits.
const std::vector<studio_bit> &studio_bits();

// The row of bit `bit` of `word`, or nullptr.
const studio_bit *studio_bit_row(studio_word word, int bit);

// The name of bit `bit` of `word`, or nullptr; the bit named `name` (its
// name or its alias, its case aside), or -1.
const char *studio_bit_name(studio_word word, int bit);
int studio_bit_of(studio_word word, std::string_view name);

// The bits of `word` that make Xash3D read data a model does not have
// unless it was compiled for them (the rows' `unsafe`).
uint32_t studio_unsafe_bits(studio_word word);
