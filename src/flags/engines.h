// What the engines that play Quake and Hexen II do with the flags field:
// which model formats each loads, what each does with each bit, which
// trail it draws when several are set, and which palette index of a skin
// holey makes see-through. The facts are in one table (engines.cpp), each
// with its source; the notes of --check and the table of --explain are
// made from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flags/effects.h"
#include "format/mdl_header.h"
#include "format/skins.h"

// The engines, by the names --engine takes. ironwail, vkQuake and
// QuakeSpasm-Spiked share QuakeSpasm's rules unless a fact says otherwise.
enum class engine { QUAKESPASM, IRONWAIL, VKQUAKE, QSS, DARKPLACES, FTE, UHEXEN2, QUAKEFORGE };
inline constexpr int ENGINE_COUNT = 8;

// A set of engines: bit N for engine N.
using engine_set = uint32_t;
inline constexpr engine_set ALL_ENGINES = (1u << ENGINE_COUNT) - 1;

inline engine_set set_of(engine e)
{
	return 1u << static_cast<int>(e);
}

// The name --engine takes ("quakespasm"), and the engine's own
// ("QuakeSpasm").
const char *engine_name(engine e);
const char *engine_title(engine e);

// The engine that `name` names (as --engine takes it); false for none.
bool engine_named(std::string_view name, engine *e);

// The engines that load models of the format `identifier` ("IDPO").
engine_set engines_loading(std::string_view identifier);

// One note of --check: its code ("holey-no-255"), the engines it applies
// to, and what it says.
struct check_note {
	const char *code;
	engine_set engines;
	std::string text;
};

// The notes for a model of the format of `header`, its flags read with
// the names of `names`, with the census of its skins, or the problem that
// kept them from being read. A note is given only for engines that load
// the model's format.
std::vector<check_note> notes_for(const mdl_header &header, game names, skins_problem problem,
    const skin_census &skins);

// The palette indices that holey makes see-through in engine `e`, for a
// model of the game `g`: HOLEY_INDEX_0, HOLEY_INDEX_255, both or none.
inline constexpr int HOLEY_INDEX_0 = 1, HOLEY_INDEX_255 = 2;
int holey_indices(engine e, game g);

// What engine `e` does with bit `bit` (0 to 31), in a few words.
std::string engine_reading(engine e, int bit);
