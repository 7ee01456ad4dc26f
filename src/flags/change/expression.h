// The change --set makes to a flags field, read from its expression: a
// comma-separated list of terms, each an effect's name, bitN or a number
// (decimal, or hexadecimal after 0x), with an optional + (set these bits)
// or - (clear them). The terms without a sign give the new value, their
// union; the signed terms then change that value in turn, or the current
// one when every term is signed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flags/facts/effects.h"

struct flags_change {
	bool replaces = false;  // some term has no sign: `value` is the new value
	uint32_t value = 0;
	struct step {
		bool set;  // true: set `bits`; false: clear them
		uint32_t bits;
	};
	std::vector<step> steps;  // the signed terms, in order
};

// What --set changes, its expression read for each word it may meet: a
// Quake or Hexen II model's flags field (with the names of the game asked
// for), a studio model's flags, a studio model's textures' flags. Where
// the expression cannot be read for one of them (a name it does not
// have), why, in its error.
struct set_change {
	bool textures = false;  // the textures' flags change, not the models'
	flags_change quake, studio, texture;
	std::string quake_error, studio_error, texture_error;
};

// Reads `expression` for each word: for the textures' alone with
// `textures`. False, with why in `error`, where it can be read for none.
bool read_set_change(std::string_view expression, game names, bool textures, set_change *change,
    std::string *error);

// Reads `expression`, with the effect names of `g`. False, with what is
// wrong in `error`, for an unknown name or a malformed term.
bool parse_change(std::string_view expression, game g, flags_change *change, std::string *error);

// The flags field `current` after `change`.
uint32_t apply_change(const flags_change &change, uint32_t current);
