// What the engines that play Quake and Hexen II do with the flags field:
// which model formats each loads, what each does with each bit, which
// trail it draws when several are set, and which palette indices of a
// skin holey makes see-through. Each kind of fact is one table
// (engines.cpp), each row with its source; the notes of --check
// (notes.h), the table of --explain and the page ask them here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flags/facts/effects.h"

// The engines, by the names --engine takes: the source ports, and the
// originals modders still test against, id's GLQuake and WinQuake (its
// software renderer) and Raven's Hexen II. ironwail, vkQuake and
// QuakeSpasm-Spiked share QuakeSpasm's rules unless a fact says otherwise.
// Then the engines of Half-Life's studio models: Valve's GoldSrc and
// Xash3D, with FTE, which draws both games' models (their facts are in
// flags/facts/studio_checks.h).
enum class engine {
	QUAKESPASM,
	IRONWAIL,
	VKQUAKE,
	QSS,
	DARKPLACES,
	FTE,
	UHEXEN2,
	QUAKEFORGE,
	GLQUAKE,
	WINQUAKE,
	HEXEN2,
	GOLDSRC,
	XASH3D
};
inline constexpr int ENGINE_COUNT = 13;
// The first QUAKE_ENGINE_COUNT play Quake's and Hexen II's models.
inline constexpr int QUAKE_ENGINE_COUNT = 11;

// A set of engines: bit N for engine N.
using engine_set = uint32_t;
// Every engine of Quake and Hexen II.
inline constexpr engine_set ALL_ENGINES = (1u << QUAKE_ENGINE_COUNT) - 1;

inline constexpr engine_set set_of(engine e)
{
	return 1u << static_cast<int>(e);
}

inline bool has(engine_set set, engine e)
{
	return (set & set_of(e)) != 0;
}

// QuakeSpasm and the ports made from it, which read every bit alike.
inline constexpr engine_set QUAKESPASM_FAMILY = set_of(engine::QUAKESPASM) |
    set_of(engine::IRONWAIL) | set_of(engine::VKQUAKE) | set_of(engine::QSS);

// The name --engine takes ("quakespasm"), and the engine's own
// ("QuakeSpasm").
const char *engine_name(engine e);
const char *engine_title(engine e);

// The engine that `name` names (as --engine takes it); false for none.
bool engine_named(std::string_view name, engine *e);

// The engines that load models of the format `identifier` ("IDPO"; of a
// format of no flags field, its name: "MD2"), in a model's place; of them,
// those that read the model's flags field (the others give the model
// none).
engine_set engines_loading(std::string_view identifier);
engine_set engines_reading_flags(std::string_view identifier);

// Where engines take the flags of a model of a format that has none (named
// as format/mdl_header.h names it: "MD5mesh"), read as a Quake model's:
// `from_md1`, from the Quake model of its name, the name with ".mdl" for
// its ending, or ".md1" where that is its own name (FTE); `from_slot`,
// from the .mdl it stands in place of, where its own name is another
// (QuakeSpasm-Spiked, vkQuake). The others give it none.
struct borrowed_flags {
	engine_set from_md1, from_slot;
};
borrowed_flags flags_elsewhere(std::string_view format);

// What an engine does with a bit: gives it a meaning; keeps it and does
// nothing with it; drops it before it reaches what draws the model; or
// drops it as the model loads.
enum class bit_use { READS, NOTHING, DROPPED, DROPPED_ON_LOAD };
bit_use engine_use(engine e, int bit);

// What engine `e` does with bit `bit` (0 to 31), in a few words.
std::string engine_reading(engine e, int bit);

// The trail that engine `e` draws for `flags`, of the trails set there,
// or nullptr when it has no order of trails or none of them is set.
const char *trail_drawn(engine e, uint32_t flags);

// The palette indices that holey can make see-through, and whether it
// makes `index` so in engine `e` for a model of the game `g`.
inline constexpr int HOLEY_INDICES[] = { 0, 255 };
bool holey_cuts(engine e, game g, int index);

// The palette indices that engine `e` draws see-through in a model of the
// game `g` whose flags are `flags`: those holey cuts there, where it is
// set and the engine reads it; none otherwise.
std::vector<int> see_through(engine e, game g, uint32_t flags);

// The engine a model of the game `g` is shown as where no engine is
// chosen: the game's own port, QuakeSpasm for Quake, uHexen2 for Hexen II,
// Xash3D for Half-Life.
engine engine_of_game(game g);

// Masks made from the tables, so that a fact added to a table changes
// every note that depends on it: the bits some engine draws as trails;
// the bits engine `e` keeps when a model loads; the bits beyond Quake's
// own that two engines or more give a meaning; the bits no engine reads.
uint32_t trail_bits();
uint32_t kept_on_load(engine e);
uint32_t meaning_bits();
uint32_t unread_bits();
