// The names are those of the engines' own headers (EF_ROCKET and so on, in
// lower case); Hexen II keeps Quake's eight low bits and adds its own.
// Source ports of Quake take Hexen II's bit 14, holey, each making its own
// palette index see-through (flags/facts/engines.h says which).
#include "flags/facts/effects.h"

#include <array>
#include <initializer_list>

#include "flags/facts/studio_flags.h"
#include "format/names.h"
#include "format/table.h"

// The word of a studio model that `g` names, where it names one.
static bool studio_word_of(game g, studio_word *word)
{
	// For Quake and Hexen II `*word` is left unset, so callers may read it only after a true
	// result.
	if (g != game::HALF_LIFE && g != game::HALF_LIFE_TEXTURE)
		return false;
	*word = g == game::HALF_LIFE ? studio_word::MODEL : studio_word::TEXTURE;
	return true;
}

const std::vector<effect> &effects()
{
	// Built on the first call and kept until the program ends, so references to it and the names
	// in it stay valid. Each bit must lie in 0 to 31, because effect_name() uses it as an array
	// index without a check.
	static const std::vector<effect> EFFECTS = {
		{ 0, "rocket", true, true, "a trail of smoke with a glow, as behind a rocket" },
		{ 1, "grenade", true, true, "a trail of smoke, as behind a grenade" },
		{ 2, "gib", true, true, "a trail of blood" },
		{ 3, "rotate", true, true, "turns slowly, as an item waiting to be picked up" },
		{ 4, "tracer", true, true, "a green split trail, as behind a scrag's spit" },
		{ 5, "zomgib", true, true, "a small trail of blood, as behind a zombie's flesh" },
		{ 6, "tracer2", true, true, "an orange split trail, as behind a knight's spike" },
		{ 7, "tracer3", true, true, "a purple trail, as behind a vore's ball" },
		{ 8, "fireball", false, true, "a yellow see-through trail in every direction" },
		{ 9, "ice", false, true, "a blue-white see-through trail that falls" },
		{ 10, "mip_map", false, true, "the model has mip maps" },
		{ 11, "spit", false, true, "a black see-through trail that darkens" },
		{ 12, "transparent", false, true, "drawn see-through" },
		{ 13, "spell", false, true, "a spray of particles upwards" },
		{ 14, "holey", true, true, "one colour of the skin is see-through" },
		{ 15, "special_trans", false, true, "see-through by the particle table" },
		{ 16, "face_view", false, true, "always turned to face the viewer" },
		{ 17, "vorp_missile", false, true,
		    "trails at the top and at the bottom of the model" },
		{ 18, "set_staff", false, true, "moves slowly up and from side to side" },
		{ 19, "magicmissile", false, true, "a trickle of blue-white particles that fall" },
		{ 20, "boneshard", false, true, "a trickle of brown particles that fall" },
		{ 21, "scarab", false, true, "white see-through particles that fall slowly" },
		{ 22, "acidball", false, true, "green dripping acid" },
		{ 23, "bloodshot", false, true, "a rain of blood" },
		{ 24, "mip_map_far", false, true, "drawn with its farthest mip map" },
	};
	return EFFECTS;
}

static bool known_in(const effect &e, game g)
{
	// Any game but Quake is read as Hexen II here, so callers must turn the studio words away
	// first.
	return g == game::QUAKE ? e.quake : e.hexen2;
}

const char *effect_name(game g, int bit)
{
	if (studio_word word; studio_word_of(g, &word))
		return studio_bit_name(word, bit);
	// The table by game and bit, made once.
	static const auto NAMES = [] {
		// Every entry starts as nullptr, which is what a bit without a name gives. Bit 8 fills
		// only the Hexen II row with "fireball", while bit 14 puts "holey" in both.
		std::array<std::array<const char *, 32>, 2> names = {};
		for (const effect &e : effects())
			for (game named : { game::QUAKE, game::HEXEN2 })
				if (known_in(e, named))
					names[named == game::QUAKE ? 0 : 1][e.bit] = e.name;
		return names;
	}();
	// The range is tested before the array is indexed, so bit 32 or -1 gives nullptr.
	return bit >= 0 && bit < 32 ? NAMES[g == game::QUAKE ? 0 : 1][bit] : nullptr;
}

int effect_bit(game g, std::string_view name)
{
	if (studio_word word; studio_word_of(g, &word))
		return studio_bit_of(word, name);
	// A name that only the other game knows is passed over: "fireball" gives 8 in Hexen II but -1
	// in Quake.
	for (const effect &e : effects())
		if (known_in(e, g) && equal_ignoring_case(name, e.name))
			return e.bit;
	return -1;
}

const char *effect_note(game g, int bit)
{
	if (studio_word word; studio_word_of(g, &word)) {
		// A studio bit can have a row and still no note, so nullptr here does not mean that the
		// bit is unnamed.
		for (const studio_bit &b : studio_bits())
			if (b.word == word && b.bit == bit)
				return b.note;
		return nullptr;
	}
	for (const effect &e : effects())
		if (e.bit == bit && known_in(e, g))
			return e.note;
	return nullptr;
}

const char *bit_name(game g, int bit)
{
	// "bit0" to "bit31", made once.
	static const auto UNNAMED = [] {
		// Six characters hold the longest name, "bit31", and its ending zero. The zero fill
		// supplies that ending, as the loop writes none.
		std::array<std::array<char, 6>, 32> names = {};
		for (int n = 0; n < 32; n++) {
			char *at = names[n].data();
			*at++ = 'b';
			*at++ = 'i';
			*at++ = 't';
			// The tens digit is written only when there is one: 7 gives "bit7", and 12 gives '1'
			// then '2', "bit12".
			if (n >= 10)
				*at++ = static_cast<char>('0' + n / 10);
			*at = static_cast<char>('0' + n % 10);
		}
		return names;
	}();
	const char *name = effect_name(g, bit);
	// The mask keeps the index inside the 32 names whatever `bit` is; it does not make a number
	// beyond 31 meaningful, as 32 would read "bit0".
	return name != nullptr ? name : UNNAMED[bit & 31].data();
}

namespace {

// The order of the rows is the order in which game_namings() and chosen_games() give them. A new
// game needs a row here, since naming_of() looks it up without a test for failure.
const game_naming NAMINGS[] = {
	{ game::QUAKE, "quake", "Quake", true, false, "a bit the game does not name" },
	{ game::HEXEN2, "hexen2", "Hexen II", true, false, "a bit the game does not name" },
	{ game::HALF_LIFE, "halflife", "a Half-Life model", false, false,
	    "a bit the game does not name" },
	{ game::HALF_LIFE_TEXTURE, "halflife-texture", "a Half-Life texture", false, true,
	    "a bit no engine shares" },
};

const game_naming &naming_of(game g)
{
	return *row_of(NAMINGS, &game_naming::g, g);
}

}  // namespace

std::span<const game_naming> game_namings()
{
	return NAMINGS;
}

const char *game_key(game g)
{
	return naming_of(g).key;
}

const char *game_name(game g)
{
	return naming_of(g).name;
}

std::vector<game> chosen_games()
{
	std::vector<game> games;
	for (const game_naming &n : NAMINGS)
		if (n.chosen)
			games.push_back(n.g);
	return games;
}

bool game_of_key(std::string_view key, game *g)
{
	// Keys are compared exactly, case included. "halflife" is refused here because its row is not
	// `chosen`, though naming_of_key() takes it; on false `*g` keeps its old value.
	for (const game_naming &n : NAMINGS)
		if (n.chosen && key == n.key) {
			*g = n.g;
			return true;
		}
	return false;
}

bool naming_of_key(std::string_view key, game *g)
{
	for (const game_naming &n : NAMINGS)
		if (key == n.key) {
			*g = n.g;
			return true;
		}
	return false;
}
