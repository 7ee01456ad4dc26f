// The flag number of rewrite mode: its conversion, the valid values and
// their table.
#pragma once

#include <cstdint>
#include <span>

// A value rewrite mode writes, with the effect it selects.
struct flag_value {
	int16_t value;
	const char *effect;
};

// The values, in the order of the printed table.
std::span<const flag_value> flag_values();

// Converts the leading decimal number of `text` (after blanks and tabs, with
// one optional sign) to a signed 16-bit value, modulo 2^16. Never fails:
// a text without leading digits gives 0.
int16_t parse_flag_value(const char *text);

// True for 0 and each single bit of the flag byte. Otherwise prints
// "Not a Valid Flag Value" and the flag table, and gives false.
bool check_flag_value(int16_t flag);

// Prints the table of valid flag values and their effects.
void show_flag_values();
