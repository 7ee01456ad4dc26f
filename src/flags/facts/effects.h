// The effects the bits of a model's flags field select, in Quake and in
// Hexen II: the names the engines give them, and what each does. The
// names of a Half-Life studio model's two words are asked here too, by
// the same functions (their table is flags/facts/studio_flags.h).
#pragma once

#include <span>
#include <string_view>
#include <vector>

// Whose names a word's bits are given: Quake's, Hexen II's; a Half-Life
// studio model's own word's, or its textures'. --game names the first
// two; a studio model's words are always named as Half-Life's.
enum class game { QUAKE, HEXEN2, HALF_LIFE, HALF_LIFE_TEXTURE };

struct effect {
	int bit;  // 0 to 31
	const char *name;
	bool quake, hexen2;  // the games that know it
	const char *note;  // what it does, in one line
};

// Every named effect, in the order of the bits.
const std::vector<effect> &effects();

// The name of bit `bit` (0 to 31) in `g`, or nullptr when it has none.
const char *effect_name(game g, int bit);

// The bit named `name` in `g`, its case aside; -1 when `g` has no such
// effect.
int effect_bit(game g, std::string_view name);

// What the effect of bit `bit` does in `g`, in one line, or nullptr for a
// bit `g` does not name.
const char *effect_note(game g, int bit);

// The name tevrin-flags gives bit `bit` (0 to 31) in `g`: its effect's,
// or "bit12" for a bit `g` does not name.
const char *bit_name(game g, int bit);

// Each way the bits of a word are named, in the order the page lists them
// (Quake's first, the one shown first): its key
// ("hexen2"; "halflife" and "halflife-texture" for the studio words), its
// name as the messages give it ("Hexen II"), whether --game takes it,
// whether it names a Half-Life texture's word, and what a bit it does not
// name is, in a few words.
struct game_naming {
	game g;
	const char *key, *name;
	bool chosen;
	bool textures;
	const char *unnamed;
};
std::span<const game_naming> game_namings();

// The key and the name of `g`.
const char *game_key(game g);
const char *game_name(game g);

// The games --game takes, in the order it lists them.
std::vector<game> chosen_games();

// The game that `key` names, as --game takes it; false for none.
bool game_of_key(std::string_view key, game *g);

// The naming that `key` names, whichever it is; false for none.
bool naming_of_key(std::string_view key, game *g);
