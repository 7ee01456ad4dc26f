/*
 * Turns a comma-separated expression of flag terms into a flags_change and applies that change to
 * a flags value. Each term is stripped of spaces and its sign, then resolved to bits as a number,
 * an effect name or bitN. Unsigned terms gather into one replacing value, signed ones into ordered
 * steps. Parsing needs no file, so one parsed change can be applied to many values.
 */
#include "flags/change/expression.h"

#include "format/names.h"

// The bits a number gives: decimal digits, or hexadecimal ones after "0x",
// at most 32 bits. False when `text` is no such number.
static bool read_number(std::string_view text, uint32_t *bits)
{
	unsigned base = 10;
	// A bare "0x" stays decimal and is refused at its 'x'.
	if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
		base = 16;
		text.remove_prefix(2);
	}
	if (text.empty())
		return false;
	uint64_t value = 0;
	for (char c : text) {
		unsigned digit;
		if (c >= '0' && c <= '9')
			digit = static_cast<unsigned>(c - '0');
		else if (base == 16 && c >= 'a' && c <= 'f')
			digit = static_cast<unsigned>(c - 'a' + 10);
		else if (base == 16 && c >= 'A' && c <= 'F')
			digit = static_cast<unsigned>(c - 'A' + 10);
		else
			return false;
		value = value * base + digit;
		// Checked after each digit, so the 64-bit product of the next round cannot wrap.
		if (value > UINT32_MAX)
			return false;
	}
	*bits = static_cast<uint32_t>(value);
	return true;
}

// The N of a term "bitN", N from 0 to 31 without a leading zero; -1 when
// the term is none.
static int bit_number(std::string_view term)
{
	if (term.size() < 4 || term.size() > 5 || !equal_ignoring_case(term.substr(0, 3), "bit"))
		return -1;
	std::string_view digits = term.substr(3);
	if (digits.find_first_not_of("0123456789") != std::string_view::npos ||
	    (digits.size() == 2 && digits[0] == '0'))
		return -1;
	int n = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + digits[1] - '0';
	return n < 32 ? n : -1;
}

// The bits a term without its sign names: an effect of `g`, bitN, or a
// number. False, with why in `error`.
static bool read_term(std::string_view term, game g, uint32_t *bits, std::string *error)
{
	const std::string shown(term);
	if (term.empty()) {
		*error = "an empty term";
		return false;
	}
	// A leading digit commits the term to being a number: "4x" is an error, never looked up as a
	// name.
	if (term[0] >= '0' && term[0] <= '9') {
		if (read_number(term, bits))
			return true;
		*error = "'" + shown + "' is not a number of 32 bits";
		return false;
	}
	if (int bit = effect_bit(g, term); bit >= 0) {
		*bits = uint32_t{ 1 } << bit;
		return true;
	}
	if (int bit = bit_number(term); bit >= 0) {
		*bits = uint32_t{ 1 } << bit;
		return true;
	}
	*error = "unknown effect '" + shown + "' for " + game_name(g);
	if (g == game::QUAKE && effect_bit(game::HEXEN2, term) >= 0)
		*error += " (a Hexen II effect: give --game hexen2)";
	return false;
}

bool parse_change(std::string_view expression, game g, flags_change *change, std::string *error)
{
	*change = flags_change{};
	for (;;) {
		std::size_t comma = expression.find(',');
		std::string_view term = expression.substr(0, comma);
		while (!term.empty() && term.front() == ' ')
			term.remove_prefix(1);
		while (!term.empty() && term.back() == ' ')
			term.remove_suffix(1);
		const char sign = !term.empty() && (term[0] == '+' || term[0] == '-') ? term[0] : 0;
		if (sign != 0)
			term.remove_prefix(1);
		uint32_t bits;
		if (!read_term(term, g, &bits, error))
			return false;
		// Unsigned terms are joined, so "1,4" replaces the flags with 5.
		if (sign == 0) {
			change->replaces = true;
			change->value |= bits;
		} else {
			change->steps.push_back({ sign == '+', bits });
		}
		// A trailing comma leaves an empty expression for the next round, which fails as an empty
		// term.
		if (comma == std::string_view::npos)
			return true;
		expression.remove_prefix(comma + 1);
	}
}

uint32_t apply_change(const flags_change &change, uint32_t current)
{
	// The replacement comes first wherever its terms stood: "+2,8" gives 10 whatever `current`
	// was. Steps then run in the order written, so "+1,-1" ends with bit 0 clear and "-1,+1" with
	// it set.
	uint32_t value = change.replaces ? change.value : current;
	for (const auto &step : change.steps)
		value = step.set ? value | step.bits : value & ~step.bits;
	return value;
}

bool read_set_change(std::string_view expression, game names, bool textures, set_change *change,
    std::string *error)
{
	*change = set_change{};
	change->textures = textures;
	if (textures) {
		const bool read = parse_change(expression, game::HALF_LIFE_TEXTURE,
		    &change->texture, &change->texture_error);
		*error = change->texture_error;
		return read;
	}
	// Both readings are always made, since a name may be known to one game and not the other; each
	// keeps its own error. When only the second succeeds, the result is true though `error` holds
	// text.
	const bool quake = parse_change(expression, names, &change->quake, &change->quake_error);
	const bool studio = parse_change(expression, game::HALF_LIFE, &change->studio,
	    &change->studio_error);
	*error = change->quake_error;
	// Parsed only to choose the hint; its result is dropped.
	flags_change texture;
	std::string texture_error;
	if (!quake && !studio &&
	    parse_change(expression, game::HALF_LIFE_TEXTURE, &texture, &texture_error))
		*error += " (the flags of a Half-Life model's textures: give --texture PATTERN)";
	return quake || studio;
}
