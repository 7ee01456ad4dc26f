// The --set expression on any text, against an independent reading of it:
// terms split at commas and trimmed of blanks; a sign; a name, bitN or a
// number. Where both accept it, the values agree for any current flags.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "flags/change/expression.h"

// Gives the bits one term stands for once its sign is off, or nullopt for a term to refuse. A
// leading digit settles that it is a number, so such a term is never looked up as a name.
static std::optional<uint32_t> model_bits(const std::string &term, game g)
{
	if (term.empty())
		return std::nullopt;
	if (term[0] >= '0' && term[0] <= '9') {
		// A bare "0x" is too short to count as hex, so it is read as decimal and refused at its
		// "x".
		bool hex = term.size() > 2 && term[0] == '0' && (term[1] == 'x' || term[1] == 'X');
		std::string digits = hex ? term.substr(2) : term;
		if (digits.empty() ||
		    digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
			std::string::npos)
			return std::nullopt;
		// Leading zeros count for nothing; what is left must fit 32 bits.
		digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
		// The cap keeps strtoull from overflowing: ten decimal digits reach at most 9999999999,
		// which the next test compares with UINT32_MAX.
		if (digits.size() > (hex ? 8u : 10u))
			return std::nullopt;
		unsigned long long value = strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
		if (value > UINT32_MAX)
			return std::nullopt;
		return static_cast<uint32_t>(value);
	}
	if (int bit = effect_bit(g, term); bit >= 0)
		return uint32_t{ 1 } << bit;
	std::string lower = term;
	for (char &c : lower)
		c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
	// Whole spellings are compared, so "bit7" matches, but "bit07" and "bit32" do not.
	for (int bit = 0; bit < 32; bit++)
		if (lower == "bit" + std::to_string(bit))
			return uint32_t{ 1 } << bit;
	return std::nullopt;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text(reinterpret_cast<const char *>(data), size);
	text = text.substr(0, text.find('\0'));
	for (game g : { game::QUAKE, game::HEXEN2 }) {
		flags_change change;
		std::string error;
		const bool accepted = parse_change(text, g, &change, &error);

		// The independent reading.
		bool model_accepts = true, replaces = false;
		uint32_t value = 0;
		std::vector<std::pair<char, uint32_t>> steps;
		size_t start = 0;
		for (;;) {
			size_t comma = text.find(',', start);
			std::string term = text.substr(start,
			    comma == std::string::npos ? std::string::npos : comma - start);
			// A term of blanks alone becomes empty here, and model_bits refuses it; so do the
			// empty text and a trailing comma, as in "8,".
			term.erase(0, term.find_first_not_of(' '));
			term.erase(term.find_last_not_of(' ') + 1);
			char sign = !term.empty() && (term[0] == '+' || term[0] == '-') ? term[0] :
											  0;
			auto bits = model_bits(sign != 0 ? term.substr(1) : term, g);
			if (!bits) {
				model_accepts = false;
				break;
			}
			// Unsigned terms gather into one value that replaces the current flags; signed ones
			// wait in `steps`, in their order.
			if (sign == 0) {
				replaces = true;
				value |= *bits;
			} else {
				steps.push_back({ sign, *bits });
			}
			if (comma == std::string::npos)
				break;
			start = comma + 1;
		}
		if (accepted != model_accepts)
			abort();
		if (!accepted)
			continue;
		for (uint32_t current : { 0u, 0xFFFFFFFFu, 0x4008u, 0x80000001u }) {
			// Steps apply after the replacement, wherever they stood: "+8,1" gives 1 | 8 = 9, and
			// "-1,1" gives 0, whatever `current` is.
			uint32_t expected = replaces ? value : current;
			for (const auto &[sign, bits] : steps)
				expected = sign == '+' ? expected | bits : expected & ~bits;
			if (apply_change(change, current) != expected)
				abort();
		}
	}
	return 0;
}
