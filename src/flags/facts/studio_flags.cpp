// Read from the sources of Half-Life's engines and tools, each at the
// commit its files and lines are of: Valve's SDK ValveSoftware/halflife at
// b1b5cf589291 (engine/studio.h, utils/studiomdl/, utils/mdlviewer/);
// Xash3D FWGS/xash3d-fwgs at 633203e1b975 (engine/studio.h,
// engine/client/, ref/gl/, engine/imagelib/); the GoldSrc server as
// dreamstalker/rehlds at b29740c19e8c has it; MetaHookSv's renderer
// hzqst/MetaHookSv at 3ecd921b8d2d; FTE fte-team/fteqw at 93257c1ac5cd
// (engine/gl/gl_hlmdl.c). The GoldSrc client is closed: what it does with
// bits 0-8 and 10 of the model word, and with the texture bits 0x04, 0x08
// and 0x10, is said as likely, never more.
#include "flags/facts/studio_flags.h"

#include "format/names.h"

// Holds one table of the bits in a studio model's flag word and in its textures' flag words, and
// answers from it: the row of a bit, its name, the bit that a name stands for, and the mask of the
// bits with an `unsafe` text. The functions below walk this table on each call and keep no state
// of their own, so a row added here reaches them all. A bit number can stand in both words with
// different senses, so each of them takes the word too.
const std::vector<studio_bit> &studio_bits()
{
	// Built once, at the first call, and never changed after, so a pointer to a row stays good for
	// as long as the program runs. A pair of word and bit has one row at most, which leaves the
	// lookups independent of the order. Rows that stop at the source leave the texts after it at
	// their defaults; the rows with a null name have no alias or meaning either, and say what
	// Xash3D does in the text after the source.
	static const std::vector<studio_bit> BITS = {
		{ studio_word::MODEL, 0, "rocket", nullptr,
		    "a rocket's trail with a glow (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:53, cl_tent.c:2804-2819" },
		{ studio_word::MODEL, 1, "grenade", nullptr,
		    "a trail of smoke (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:54, cl_tent.c:2820-2821" },
		{ studio_word::MODEL, 2, "gib", nullptr,
		    "a trail of blood (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:55, cl_tent.c:2796-2797" },
		{ studio_word::MODEL, 3, "rotate", nullptr, "turns slowly (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:56, cl_tent.c:2793-2794" },
		{ studio_word::MODEL, 4, "tracer", nullptr,
		    "a split tracer trail (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:57, cl_tent.c:2800-2801" },
		{ studio_word::MODEL, 5, "zomgib", nullptr,
		    "a small trail of blood (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:58, cl_tent.c:2798-2799" },
		{ studio_word::MODEL, 6, "tracer2", nullptr,
		    "an orange split trail (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:59, cl_tent.c:2802-2803" },
		{ studio_word::MODEL, 7, "tracer3", nullptr,
		    "a trail of fire particles (Xash3D; likely GoldSrc)",
		    "Xash3D engine/studio.h:60, cl_tent.c:2822-2823, cl_efx.c:1548-1553" },
		{ studio_word::MODEL, 8, "noshadelight", "ambient_light",
		    "flatter light, more of it ambient, and no shadow (Xash3D)",
		    "MetaHookSv enginedef.h:259; Xash3D studio.h:61, ref_light.c:654-660, "
		    "gl_studio.c:2708" },
		{ studio_word::MODEL, 9, "hitboxcollisions", "trace_hitbox",
		    "traces hit its hitboxes, not its box (GoldSrc's server, Xash3D)",
		    "MetaHookSv enginedef.h:260; rehlds sv_user.cpp:461-462, r_studio.cpp:767; "
		    "Xash3D studio.h:62, sv_world.c:316" },
		{ studio_word::MODEL, 10, "forceskylight", "force_skylight",
		    "lit by the sky's light and direction (Xash3D)",
		    "MetaHookSv enginedef.h:261; Xash3D studio.h:63, ref_light.c:548-556" },
		{ studio_word::MODEL, 16, nullptr, nullptr, nullptr, "Xash3D engine/studio.h:65",
		    "marks bump maps (no part of Xash3D reads it)", nullptr },
		{ studio_word::MODEL, 29, nullptr, nullptr, nullptr, "Xash3D engine/studio.h:66",
		    "marks a static prop (no part of Xash3D reads it)", nullptr },
		{ studio_word::MODEL, 30, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:67, ref/gl/gl_studio.c:2562-2569",
		    "reads bone information after the bones, which a model compiled without it "
		    "does not hold",
		    "bone information that the model does not hold" },
		{ studio_word::MODEL, 31, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:68, ref/gl/gl_studio.c:1974-1992",
		    "blends vertices by bone weights, which a model compiled without it does not "
		    "hold",
		    "bone weights that the model does not hold" },
		{ studio_word::TEXTURE, 0, "flatshade", nullptr,
		    "lit flat, by no normal (the SDK's viewer, Xash3D)",
		    "SDK engine/studio.h:328, mdlviewer studio_render.cpp:409-412; Xash3D "
		    "gl_studio.c:1334-1337" },
		{ studio_word::TEXTURE, 1, "chrome", nullptr,
		    "mapped as a reflection of 64 x 64 (the SDK's viewer, Xash3D, FTE)",
		    "SDK engine/studio.h:329, studio_render.cpp:441-473; Xash3D "
		    "gl_studio.c:1120-1153; FTE gl_hlmdl.c:430-434" },
		{ studio_word::TEXTURE, 2, "fullbright", nullptr,
		    "drawn unlit, at full light (Xash3D, FTE; likely GoldSrc)",
		    "SDK engine/studio.h:330; Xash3D gl_studio.c:1326-1330; FTE gl_hlmdl.c:412-423" },
		{ studio_word::TEXTURE, 3, "nomips", nullptr,
		    "no mip maps (Xash3D, MetaHookSv; likely GoldSrc)",
		    "SDK engine/studio.h:331; Xash3D gl_studio.c:3432-3433" },
		{ studio_word::TEXTURE, 4, "alpha", nullptr,
		    "blended see-through (MetaHookSv; Xash3D reads it as smooth, and does nothing)",
		    "SDK engine/studio.h:332; MetaHookSv gl_studio.cpp:3219-3225; Xash3D "
		    "studio.h:70-94" },
		{ studio_word::TEXTURE, 5, "additive", nullptr,
		    "added to what is behind it (Xash3D; likely GoldSrc; FTE draws it opaque)",
		    "SDK engine/studio.h:333, studiomdl.c:3138-3166; Xash3D gl_studio.c:2098-2108, "
		    "2410-2424; FTE gl_hlmdl.c:436-439" },
		{ studio_word::TEXTURE, 6, "masked", "transparent",
		    "palette index 255 is see-through (Xash3D, FTE; likely GoldSrc)",
		    "SDK engine/studio.h:334, studiomdl.c:3167-3171; Xash3D img_utils.c:306-310, "
		    "gl_studio.c:2090-2097; FTE gl_hlmdl.c:582-606" },
		{ studio_word::TEXTURE, 16, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94", "keeps a flag of its own there as it draws",
		    nullptr },
		{ studio_word::TEXTURE, 17, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94", "keeps a flag of its own there as it draws",
		    nullptr },
		{ studio_word::TEXTURE, 18, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94", "keeps a flag of its own there as it draws",
		    nullptr },
		{ studio_word::TEXTURE, 20, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94", "keeps a flag of its own there as it draws",
		    nullptr },
		{ studio_word::TEXTURE, 21, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94", "keeps a flag of its own there as it draws",
		    nullptr },
		{ studio_word::TEXTURE, 30, nullptr, nullptr, nullptr,
		    "Xash3D ref/gl/gl_studio.c:3383-3426",
		    "marks a texture that the colour map changes", nullptr },
		{ studio_word::TEXTURE, 31, nullptr, nullptr, nullptr,
		    "Xash3D engine/studio.h:70-94, ref/gl/gl_studio.c:1924-1925, 1935-1936",
		    "reads the texture's coordinates as half floats",
		    "its texture coordinates as half floats, which they are not" },
	};
	return BITS;
}

// Matches the word as well as the number: bit 0 is "rocket" in the model word but "flatshade" in a
// texture's.
const studio_bit *studio_bit_row(studio_word word, int bit)
{
	for (const studio_bit &b : studio_bits())
		if (b.word == word && b.bit == bit)
			return &b;
	// Bits without a row end here, such as 12 of the model word or 19 of a texture's, so a caller
	// must be ready for nullptr.
	return nullptr;
}

const char *studio_bit_name(studio_word word, int bit)
{
	const studio_bit *b = studio_bit_row(word, bit);
	// Gives nullptr in two cases that the caller cannot tell apart: the bit has no row, or its row
	// has no name, as bit 16 of the model word. studio_bit_row tells them apart.
	return b != nullptr ? b->name : nullptr;
}

// Takes a name or its alias, in any case, within one word: "Ambient_Light" gives 8 for the model
// word, as "noshadelight" does, and -1 for a texture's.
int studio_bit_of(studio_word word, std::string_view name)
{
	// The null tests come before the comparisons, as many rows have no alias and some have no
	// name. An alias is looked at only in a row that has a name.
	for (const studio_bit &b : studio_bits())
		if (b.word == word && b.name != nullptr &&
		    (equal_ignoring_case(name, b.name) ||
			(b.alias != nullptr && equal_ignoring_case(name, b.alias))))
			return b.bit;
	// Not 0, which is a true answer: "rocket" is bit 0 of the model word. Test for -1 before
	// shifting by the result.
	return -1;
}

// Collects the bits of one word into a mask that can be tested against the whole flag word at
// once. For the model word, bits 30 and 31 give 0xC0000000; for a texture's, bit 31 gives
// 0x80000000.
uint32_t studio_unsafe_bits(studio_word word)
{
	uint32_t bits = 0;
	// The shift is of an unsigned 1 because the table goes up to bit 31, the sign bit of a signed
	// int; the bit of a row must stay within 0 to 31.
	for (const studio_bit &b : studio_bits())
		if (b.word == word && b.unsafe != nullptr)
			bits |= 1u << b.bit;
	return bits;
}
