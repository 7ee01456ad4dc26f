// What GoldSrc, Xash3D and FTE do with a Half-Life studio model's flags and
// its textures' flags: the checks of --check, each a row with the engines
// it concerns and its source (studio_checks.cpp). What could not be read
// of GoldSrc (its client is closed) is said as likely, or not said. The
// notes are made from them (notes/studio.h).
#pragma once

#include "flags/facts/engines.h"

// The Half-Life engines: GoldSrc, Xash3D and FTE, in the order they are
// named in.
inline constexpr engine STUDIO_ENGINE_ORDER[] = { engine::GOLDSRC, engine::XASH3D, engine::FTE };
inline constexpr engine_set STUDIO_ENGINES = set_of(engine::GOLDSRC) | set_of(engine::XASH3D) |
    set_of(engine::FTE);

// What a check looks at in a studio model: a masked texture with no pixel
// of index 255, which none is made see-through; a chrome texture of
// another size than the reflection assumes; more additive textures than
// opaque ones, which Xash3D draws the whole model additive for; bits that
// mean something in Xash3D alone; a length field that is not the model's
// size; textures in a texture file that is not there, or is none.
enum class studio_check_kind {
	MASKED_NO_255,
	CHROME_SIZE,
	ADDITIVE_MODEL,
	XASH3D_BITS,
	LENGTH_NOT_SIZE,
	TEXTURE_FILE_MISSING
};

// One check: its code, the engines it concerns where their sources say it
// and those where it is likely, and where they were read.
struct studio_check {
	studio_check_kind kind;
	const char *code;
	engine_set engines, likely;
	const char *source;
};

const studio_check &studio_check_of(studio_check_kind kind);

// The size the chrome map assumes a chrome texture to be, across and down.
inline constexpr int CHROME_SIZE = 64;
