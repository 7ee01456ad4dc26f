// The widths are those of Unicode's East Asian Width property (W and F are
// two columns) and of its nonspacing marks, as terminals use them; the
// ranges below hold the characters names are made of, not every one.
#include "flags/output/columns.h"

#include <cstdint>

#include "format/utf8.h"

namespace {

// Both ends belong to the range, so a single character has first equal to last.
struct range {
	uint32_t first, last;
};

const range WIDE[] = {
	{ 0x1100, 0x115F },
	{ 0x231A, 0x231B },
	{ 0x2329, 0x232A },
	{ 0x23E9, 0x23EC },
	{ 0x23F0, 0x23F0 },
	{ 0x23F3, 0x23F3 },
	{ 0x25FD, 0x25FE },
	{ 0x2614, 0x2615 },
	{ 0x2648, 0x2653 },
	{ 0x267F, 0x267F },
	{ 0x2693, 0x2693 },
	{ 0x26A1, 0x26A1 },
	{ 0x26AA, 0x26AB },
	{ 0x26BD, 0x26BE },
	{ 0x26C4, 0x26C5 },
	{ 0x26CE, 0x26CE },
	{ 0x26D4, 0x26D4 },
	{ 0x26EA, 0x26EA },
	{ 0x26F2, 0x26F3 },
	{ 0x26F5, 0x26F5 },
	{ 0x26FA, 0x26FA },
	{ 0x26FD, 0x26FD },
	{ 0x2705, 0x2705 },
	{ 0x270A, 0x270B },
	{ 0x2728, 0x2728 },
	{ 0x274C, 0x274C },
	{ 0x274E, 0x274E },
	{ 0x2753, 0x2755 },
	{ 0x2757, 0x2757 },
	{ 0x2795, 0x2797 },
	{ 0x27B0, 0x27B0 },
	{ 0x27BF, 0x27BF },
	{ 0x2B1B, 0x2B1C },
	{ 0x2B50, 0x2B50 },
	{ 0x2B55, 0x2B55 },
	{ 0x2E80, 0x303E },
	{ 0x3041, 0x33FF },
	{ 0x3400, 0x4DBF },
	{ 0x4E00, 0x9FFF },
	{ 0xA000, 0xA4CF },
	{ 0xA960, 0xA97F },
	{ 0xAC00, 0xD7A3 },
	{ 0xF900, 0xFAFF },
	{ 0xFE10, 0xFE19 },
	{ 0xFE30, 0xFE6F },
	{ 0xFF00, 0xFF60 },
	{ 0xFFE0, 0xFFE6 },
	{ 0x16FE0, 0x16FE4 },
	{ 0x17000, 0x18CFF },
	{ 0x1B000, 0x1B2FF },
	{ 0x1F004, 0x1F004 },
	{ 0x1F0CF, 0x1F0CF },
	{ 0x1F18E, 0x1F18E },
	{ 0x1F191, 0x1F19A },
	{ 0x1F200, 0x1F251 },
	{ 0x1F300, 0x1F320 },
	{ 0x1F32D, 0x1F335 },
	{ 0x1F337, 0x1F37C },
	{ 0x1F37E, 0x1F393 },
	{ 0x1F3A0, 0x1F3CA },
	{ 0x1F3CF, 0x1F3D3 },
	{ 0x1F3E0, 0x1F3F0 },
	{ 0x1F3F4, 0x1F3F4 },
	{ 0x1F3F8, 0x1F43E },
	{ 0x1F440, 0x1F440 },
	{ 0x1F442, 0x1F4FC },
	{ 0x1F4FF, 0x1F53D },
	{ 0x1F54B, 0x1F54E },
	{ 0x1F550, 0x1F567 },
	{ 0x1F57A, 0x1F57A },
	{ 0x1F595, 0x1F596 },
	{ 0x1F5A4, 0x1F5A4 },
	{ 0x1F5FB, 0x1F64F },
	{ 0x1F680, 0x1F6C5 },
	{ 0x1F6CC, 0x1F6CC },
	{ 0x1F6D0, 0x1F6D2 },
	{ 0x1F6D5, 0x1F6D7 },
	{ 0x1F6DC, 0x1F6DF },
	{ 0x1F6EB, 0x1F6EC },
	{ 0x1F6F4, 0x1F6FC },
	{ 0x1F7E0, 0x1F7EB },
	{ 0x1F7F0, 0x1F7F0 },
	{ 0x1F90C, 0x1F93A },
	{ 0x1F93C, 0x1F945 },
	{ 0x1F947, 0x1F9FF },
	{ 0x1FA70, 0x1FAFF },
	{ 0x20000, 0x2FFFD },
	{ 0x30000, 0x3FFFD },
};

// Some of these, such as 0x302A to 0x302D and 0x3099 to 0x309A, also lie inside ranges of WIDE, so
// this table must be asked first.
const range ZERO_WIDTH[] = {
	{ 0x0300, 0x036F },
	{ 0x0483, 0x0489 },
	{ 0x0591, 0x05BD },
	{ 0x05BF, 0x05BF },
	{ 0x05C1, 0x05C2 },
	{ 0x05C4, 0x05C5 },
	{ 0x05C7, 0x05C7 },
	{ 0x0610, 0x061A },
	{ 0x064B, 0x065F },
	{ 0x0670, 0x0670 },
	{ 0x06D6, 0x06DC },
	{ 0x06DF, 0x06E4 },
	{ 0x06E7, 0x06E8 },
	{ 0x06EA, 0x06ED },
	{ 0x0900, 0x0902 },
	{ 0x093A, 0x093A },
	{ 0x093C, 0x093C },
	{ 0x0941, 0x0948 },
	{ 0x094D, 0x094D },
	{ 0x0951, 0x0957 },
	{ 0x0E31, 0x0E31 },
	{ 0x0E34, 0x0E3A },
	{ 0x0E47, 0x0E4E },
	{ 0x1AB0, 0x1AFF },
	{ 0x1DC0, 0x1DFF },
	{ 0x200B, 0x200F },
	{ 0x202A, 0x202E },
	{ 0x2060, 0x2064 },
	{ 0x20D0, 0x20FF },
	{ 0x302A, 0x302D },
	{ 0x3099, 0x309A },
	{ 0xFE00, 0xFE0F },
	{ 0xFE20, 0xFE2F },
	{ 0xFEFF, 0xFEFF },
	{ 0xE0100, 0xE01EF },
};

template <std::size_t N> bool in(const range (&ranges)[N], uint32_t c)
{
	for (const range &r : ranges)
		if (c >= r.first && c <= r.last)
			return true;
	return false;
}

}  // namespace

std::size_t columns_of(std::string_view text)
{
	std::size_t columns = 0;
	while (!text.empty()) {
		const std::size_t length = utf8_length(text);
		// A length of 0 marks a byte that starts no valid character. Dropping just that byte keeps
		// the loop moving and lets the next byte be tried as a fresh start.
		if (length == 0) {
			columns++;
			text.remove_prefix(1);
			continue;
		}
		const uint32_t c = utf8_character(text, length);
		columns += in(ZERO_WIDTH, c) ? 0 : in(WIDE, c) ? 2 : 1;
		text.remove_prefix(length);
	}
	return columns;
}

std::vector<std::string> wrapped_lines(std::string_view text, std::size_t room, std::size_t first,
    std::size_t hang)
{
	// There is a line from the start, so even an empty text returns one, and note_lines can rely
	// on lines[0].
	std::vector<std::string> lines(1);
	std::size_t at = first;
	bool has_word = false;
	// start may equal the size: an empty text, or one ending in a space, still yields a last empty
	// word. The end is then the size itself, and start = end + 1 stops the loop.
	for (std::size_t start = 0; start <= text.size();) {
		std::size_t end = text.find(' ', start);
		if (end == std::string_view::npos)
			end = text.size();
		const std::string_view word = text.substr(start, end - start);
		const std::size_t width = columns_of(word);
		// The 1 is the space before the word; at a break that space is dropped. With room 10 and
		// at 7, a word of 2 fits exactly (7 + 1 + 2), while one of 3 moves to the next line. The
		// first word is never moved, however wide, as has_word is still false.
		if (has_word && at + 1 + width > room) {
			lines.emplace_back();
			at = hang;
		} else if (has_word) {
			lines.back() += ' ';
			at++;
		}
		lines.back() += word;
		at += width;
		has_word = true;
		start = end + 1;
	}
	return lines;
}

std::vector<std::string> note_lines(std::string_view code, std::string_view text,
    std::size_t columns)
{
	// The least room a wrapped line's text is given beside its indent.
	static constexpr std::size_t LEAST_ROOM = 24, NARROW_INDENT = 8;
	const std::string head = std::string("    ").append(code).append("  ");
	if (columns == 0)
		return { head + std::string(text) };
	// Keeps the last column free. The return above has dealt with 0, so this cannot wrap round.
	const std::size_t room = columns - 1;
	const std::size_t indent = columns_of(head);
	// A code of 3 columns gives an indent of 4 + 3 + 2 = 9. In a window of 80, 9 + 24 is within 79
	// and later lines hang at 9; in one of 30, 33 exceeds 29 and they hang at 8. The first line
	// starts at indent either way.
	const std::size_t hang = indent + LEAST_ROOM <= room ? indent : NARROW_INDENT;
	std::vector<std::string> lines = wrapped_lines(text, room, indent, hang);
	lines[0].insert(0, head);
	for (std::size_t i = 1; i < lines.size(); i++)
		lines[i].insert(0, hang, ' ');
	return lines;
}
