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

// Reads `expression`, with the effect names of `g`. False, with what is
// wrong in `error`, for an unknown name or a malformed term.
bool parse_change(std::string_view expression, game g, flags_change *change, std::string *error);

// The flags field `current` after `change`.
uint32_t apply_change(const flags_change &change, uint32_t current);
