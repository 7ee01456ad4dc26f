/*
 * Answers what each engine does with a model's flags by searching constant tables, so that a
 * change of fact is mostly a change of row. Formats are looked up by name in LOADS and BORROWED. A
 * bit goes through bit_fact_of to its row in BITS, engine_use turns that row into a bit_use, and
 * engine_reading, see_through and the masks other than trail_bits build on that answer. Trails and
 * see-through indices come from TRAILS and HOLEY through fact_of. The masks are worked out on
 * their first call and kept in local statics; the rest holds no state that changes.
 */
#include "flags/facts/engines.h"

#include <array>

namespace {

// One-bit sets, so that the rows below can join engines with |. DARKPLACES is the enum's value 4,
// so its set is 1 << 4, or 16. QuakeSpasm and ironwail have no short name here because the rows
// reach them only through QUAKESPASM_FAMILY or ALL_ENGINES.
constexpr engine_set DARKPLACES = set_of(engine::DARKPLACES);
constexpr engine_set FTE = set_of(engine::FTE);
constexpr engine_set UHEXEN2 = set_of(engine::UHEXEN2);
constexpr engine_set QUAKEFORGE = set_of(engine::QUAKEFORGE);
constexpr engine_set QSS = set_of(engine::QSS);
constexpr engine_set GLQUAKE = set_of(engine::GLQUAKE);
constexpr engine_set WINQUAKE = set_of(engine::WINQUAKE);
constexpr engine_set HEXEN2 = set_of(engine::HEXEN2);
constexpr engine_set VKQUAKE = set_of(engine::VKQUAKE);

// Indexed by the value of the engine enum, so the rows must stand in the enum's order; two rows
// swapped would give each engine the other's name. A row too many does not compile, but a row too
// few does, and leaves null pointers that engine_named would then compare with.
const struct {
	const char *name, *title;
} ENGINES[ENGINE_COUNT] = {
	{ "quakespasm", "QuakeSpasm" },
	{ "ironwail", "ironwail" },
	{ "vkquake", "vkQuake" },
	{ "qss", "QuakeSpasm-Spiked" },
	{ "darkplaces", "DarkPlaces" },
	{ "fte", "FTE" },
	{ "uhexen2", "uHexen2" },
	{ "quakeforge", "QuakeForge" },
	{ "glquake", "GLQuake" },
	{ "winquake", "WinQuake" },
	{ "hexen2", "Hexen II" },
	{ "goldsrc", "GoldSrc" },
	{ "xash3d", "Xash3D" },
};

// Which engines load the models of a format in a model's place, and which
// of them read its flags field (all, where `reading` is left 0).
struct load_fact {
	// Compared whole and with case by the lookups, so it must be spelt exactly as callers pass it.
	const char *identifier;
	// As 0 stands for "the same as `engines`", a row cannot say that engines load the format and
	// none of them reads its flags. A format like that belongs in BORROWED, where
	// engines_reading_flags does not look.
	engine_set engines, reading = 0;
	const char *note, *source;
};

// Each identifier has one row, and the lookups stop at the first that matches, so a second row for
// the same format would never be reached. ALL_ENGINES holds only the first eleven engines, so
// GoldSrc and Xash3D are in no set here.
const load_fact LOADS[] = {
	{ .identifier = "IDPO",
	    .engines = ALL_ENGINES,
	    .note = "every engine loads Quake's models",
	    .source = "each engine's alias-model loader" },
	{ .identifier = "MD16",
	    .engines = QUAKEFORGE | QSS | FTE,
	    .note = "only these load QuakeForge's 16-bit models",
	    .source = "QuakeForge include/QF/model.h; QuakeSpasm-Spiked Quake/gl_model.c; FTE "
		      "engine/common/com_mesh.c" },
	{ .identifier = "RAPO",
	    .engines = UHEXEN2 | FTE | HEXEN2,
	    .note = "only these load Hexen II's mission-pack models",
	    .source =
		"uHexen2 engine/h2shared/gl_model.c:342-352; FTE "
		"engine/common/com_mesh.c:10319-10323; Hexen II H2MP/code/gl_model.c:273-277" },
	{ .identifier = "IDP3",
	    .engines = DARKPLACES | FTE | QSS | VKQUAKE,
	    .note = "these load Quake 3's models by their first bytes, whatever their names, and "
		    "read their flags at 72 as a Quake model's",
	    .source = "DarkPlaces model_shared.c:524-531, model_alias.c:1617-1619; FTE "
		      "engine/common/com_mesh.c:6431-6437; QuakeSpasm-Spiked (qsrebase) "
		      "gl_model.c:431-487, gl_mesh.c:770-771; vkQuake gl_model.c:690-729, 6189" },
	{ .identifier = "INTERQUAKEMODEL",
	    .engines = DARKPLACES | FTE | QSS | QUAKEFORGE,
	    .reading = FTE | QSS,
	    .note = "these load Inter-Quake models; FTE and QuakeSpasm-Spiked read their flags at "
		    "24, DarkPlaces and QuakeForge give them none",
	    .source = "DarkPlaces model_shared.c:45-64, model_alias.c:3219, 3274; FTE "
		      "engine/common/com_mesh.c:9004; QuakeSpasm-Spiked (qsrebase) "
		      "gl_mesh.c:1441-1442; QuakeForge libs/models/model.c:397-433, "
		      "libs/models/iqm/model_iqm.c" },
};

// Which engines load a model of a format of no flags field in a model's
// place, and where they take its flags from.
struct borrowed_fact {
	// The key that engines_loading and flags_elsewhere match. No format here is also an identifier
	// in LOADS, which engines_loading searches first.
	const char *format;
	// Every engine that loads the format, with those that give it no flags: DarkPlaces stands here
	// for DPM, ZYM and PSK, but in neither set of `engines`.
	engine_set loading;
	borrowed_flags engines;
	const char *source;
};

// The inner braces are filled by position, from_md1 first and from_slot second. The MD5mesh row
// thus says that FTE takes the flags from the Quake model of its name, and QuakeSpasm-Spiked and
// vkQuake from the slot's.
const borrowed_fact BORROWED[] = {
	{ "MD2", DARKPLACES | FTE, { 0, 0 },
	    "DarkPlaces model_shared.c:524-531, model_alias.c:1324 (flags 0); FTE "
	    "engine/common/com_mesh.c:4615 (flags 0); QuakeSpasm-Spiked gl_model.c:463-482 (draws "
	    "nothing)" },
	{ "DPM", DARKPLACES | FTE, { FTE, 0 },
	    "DarkPlaces model_alias.c:2163 (flags 0); FTE engine/common/com_mesh.c:4468-4492 "
	    "(Mod_ReadFlagsFromMD1), 9941; QuakeSpasm-Spiked gl_model.c:463-482 (refused)" },
	{ "ZYM", DARKPLACES | FTE, { FTE, 0 },
	    "DarkPlaces model_alias.c:1768 (flags 0); FTE engine/common/com_mesh.c:4468-4492, "
	    "6761" },
	{ "PSK", DARKPLACES | FTE, { FTE, 0 },
	    "DarkPlaces model_alias.c:2540 (flags 0); FTE engine/common/com_mesh.c:4468-4492, "
	    "7454; QuakeSpasm-Spiked gl_model.c:463-482 (refused)" },
	{ "MD5mesh", FTE | QSS | VKQUAKE, { FTE, QSS | VKQUAKE },
	    "FTE engine/common/com_mesh.c:4468-4492, 9762; QuakeSpasm-Spiked (qsrebase) "
	    "gl_mesh.c:1654-1670, 2089-2090; vkQuake gl_model.c:4852-4868, 5657" },
};

// What engines do with the bits `first` to `last`. Where an engine has no
// row for a bit, it keeps the bit and does nothing with it ("unread");
// where two rows hold a bit, the narrower says more.
struct bit_fact {
	// The row holds for each engine of the set alike; an engine that differs in one bit needs a
	// narrower row of its own.
	engine_set engines;
	// Both ends are included, so a row for a single bit has them equal.
	int first, last;
	bit_use use = bit_use::READS;
	// What the bits do, in a few words; for READS, nullptr gives each the
	// name of its effect in `named_in`.
	const char *reading = nullptr;
	// Looked at only where `reading` is nullptr and `holey` is false. A bit that this game has no
	// effect name for then counts as unread, though the row covers it.
	game named_in = game::QUAKE;
	// Bit 14: the reading ends with what holey makes see-through, as the
	// table of holey says.
	bool holey = false;
	const char *note, *source;
};

// Rows may overlap and stand in any order, since bit_fact_of picks by width; two rows of equal
// width for one engine and bit would be settled by which comes first. Gaps mean something: FTE has
// no row for bits 10, 16 and 24 to 30, so these are unread there. For the QuakeSpasm family and
// DarkPlaces the rows cover all 32 bits.
const bit_fact BITS[] = {
	{ .engines = QUAKESPASM_FAMILY,
	    .first = 0,
	    .last = 7,
	    .note = "Quake's trails and rotation",
	    .source = "QuakeSpasm Quake/cl_main.c" },
	{ .engines = QUAKESPASM_FAMILY,
	    .first = 14,
	    .last = 14,
	    .holey = true,
	    .note = "MF_HOLEY",
	    .source = "QuakeSpasm Quake/gl_model.h" },
	{ .engines = QUAKESPASM_FAMILY,
	    .first = 8,
	    .last = 13,
	    .use = bit_use::DROPPED_ON_LOAD,
	    .note = "the loader keeps only flags & (0xFF | MF_HOLEY)",
	    .source = "QuakeSpasm Quake/gl_model.c" },
	{ .engines = QUAKESPASM_FAMILY,
	    .first = 15,
	    .last = 31,
	    .use = bit_use::DROPPED_ON_LOAD,
	    .note = "the loader keeps only flags & (0xFF | MF_HOLEY)",
	    .source = "QuakeSpasm Quake/gl_model.c" },

	{ .engines = DARKPLACES,
	    .first = 0,
	    .last = 7,
	    .note = "Quake's trails and rotation",
	    .source = "DarkPlaces cl_main.c" },
	{ .engines = DARKPLACES,
	    .first = 8,
	    .last = 8,
	    .reading = "nogunbob",
	    .note = "bits 8-23 are passed on as entity effects",
	    .source = "DarkPlaces model_alias.c, protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 9,
	    .last = 9,
	    .reading = "fullbright",
	    .note = "EF_FULLBRIGHT",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 10,
	    .last = 10,
	    .reading = "flame",
	    .note = "EF_FLAME",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 11,
	    .last = 11,
	    .reading = "stardust",
	    .note = "EF_STARDUST",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 12,
	    .last = 12,
	    .reading = "noshadow",
	    .note = "EF_NOSHADOW",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 13,
	    .last = 13,
	    .reading = "nodepthtest",
	    .note = "EF_NODEPTHTEST",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 14,
	    .last = 14,
	    .reading = "selectable",
	    .holey = true,
	    .note = "EF_SELECTABLE: DarkPlaces does not honour holey",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 15,
	    .last = 15,
	    .reading = "doublesided",
	    .note = "EF_DOUBLESIDED",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 16,
	    .last = 16,
	    .reading = "noselfshadow",
	    .note = "EF_NOSELFSHADOW",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 17,
	    .last = 17,
	    .reading = "dynamicmodellight",
	    .note = "EF_DYNAMICMODELLIGHT",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 18,
	    .last = 19,
	    .use = bit_use::NOTHING,
	    .reading = "unused",
	    .note = "no effect has these bits",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 20,
	    .last = 20,
	    .reading = "restartanim",
	    .note = "EF_RESTARTANIM_BIT",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 21,
	    .last = 21,
	    .reading = "teleport",
	    .note = "EF_TELEPORT_BIT",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 22,
	    .last = 22,
	    .reading = "lowprecision",
	    .note = "EF_LOWPRECISION",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 23,
	    .last = 23,
	    .reading = "nomodelflags",
	    .note = "EF_NOMODELFLAGS",
	    .source = "DarkPlaces protocol.h" },
	{ .engines = DARKPLACES,
	    .first = 24,
	    .last = 31,
	    .use = bit_use::DROPPED,
	    .note = "only bits 0-23 reach the entity",
	    .source = "DarkPlaces model_alias.c" },

	{ .engines = FTE,
	    .first = 0,
	    .last = 7,
	    .note = "Quake's trails and rotation",
	    .source = "FTE engine/client/r_part.c" },
	{ .engines = FTE,
	    .first = 8,
	    .last = 9,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's trails on any model, in builds with Hexen II support",
	    .source = "FTE engine/gl/gl_model.h, engine/client/r_part.c" },
	{ .engines = FTE,
	    .first = 11,
	    .last = 13,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's trails and transparency",
	    .source = "FTE engine/gl/gl_model.h" },
	{ .engines = FTE,
	    .first = 14,
	    .last = 14,
	    .holey = true,
	    .note = "mod_h2holey_bugged 1 in its Quake configurations",
	    .source = "FTE engine/gl/gl_model.h" },
	{ .engines = FTE,
	    .first = 15,
	    .last = 15,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's transparency",
	    .source = "FTE engine/gl/gl_model.h" },
	{ .engines = FTE,
	    .first = 17,
	    .last = 23,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's trails",
	    .source = "FTE engine/gl/gl_model.h, engine/client/r_part.c" },
	{ .engines = FTE,
	    .first = 31,
	    .last = 31,
	    .reading = "green blood trail",
	    .note = "MFH2_SPIDERBLOOD",
	    .source = "FTE engine/gl/gl_model.h" },

	{ .engines = UHEXEN2,
	    .first = 0,
	    .last = 24,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's effects; mip_map and mip_map_far only in its software renderer",
	    .source = "uHexen2 engine/h2shared/gl_model.h, engine/hexen2/cl_main.c" },
	{ .engines = UHEXEN2,
	    .first = 14,
	    .last = 14,
	    .holey = true,
	    .note = "its GL renderer makes both see-through",
	    .source = "uHexen2 engine/h2shared/gl_model.c" },

	{ .engines = QUAKEFORGE,
	    .first = 0,
	    .last = 7,
	    .note = "Quake's trails and rotation",
	    .source = "QuakeForge libs/client/cl_effects.c" },

	{ .engines = GLQUAKE | WINQUAKE,
	    .first = 0,
	    .last = 7,
	    .note = "Quake's trails and rotation; the bits above the low byte are ignored, holey "
		    "too",
	    .source = "Quake WinQuake/gl_model.c, model.c (the flags' low byte alone is used)" },

	{ .engines = HEXEN2,
	    .first = 0,
	    .last = 23,
	    .named_in = game::HEXEN2,
	    .note = "Hexen II's effects",
	    .source = "Hexen II H2MP/code/gl_model.h:335" },
	{ .engines = HEXEN2,
	    .first = 14,
	    .last = 14,
	    .holey = true,
	    .note = "its GL renderer makes 0 and 255 see-through, its software one 0 alone",
	    .source = "Hexen II H2MP/code/gl_model.c:1553-1554, R_ALIAS.C:329-330" },
	{ .engines = QUAKEFORGE,
	    .first = 12,
	    .last = 12,
	    .reading = "glow trail",
	    .note = "EF_GLOWTRAIL",
	    .source = "QuakeForge include/QF/model.h, libs/client/cl_effects.c" },
};

// Of several trail bits set, the trail an engine draws: the first set in
// its order.
struct trail_fact {
	// Each engine must be in one row only, as fact_of returns the first that holds it.
	engine_set engines;
	const char *order;  // the effects' names, in the order tried
	const char *note, *source;
};

// Together the rows cover the eleven engines of Quake and Hexen II; GoldSrc and Xash3D are in
// none, so trail_drawn gives nullptr for them. The names must be ones effect_bit knows for Quake,
// because each_effect passes over an unknown name in silence and that trail would never be drawn.
const trail_fact TRAILS[] = {
	{ .engines = QUAKESPASM_FAMILY | DARKPLACES | UHEXEN2 | GLQUAKE | WINQUAKE | HEXEN2,
	    .order = "gib,zomgib,tracer,tracer2,rocket,grenade,tracer3",
	    .note = "one trail a model, the first set in this order",
	    .source = "QuakeSpasm Quake/cl_main.c; DarkPlaces cl_main.c; uHexen2 "
		      "engine/hexen2/cl_main.c; id's and Raven's cl_main.c, CL_RelinkEntities, "
		      "whose order these keep" },
	{ .engines = FTE,
	    .order = "rocket,grenade,gib,tracer,zomgib,tracer2,tracer3",
	    .note = "one trail a model, the first set in this order",
	    .source = "FTE engine/client/r_part.c" },
	{ .engines = QUAKEFORGE,
	    .order = "rocket,grenade,gib,zomgib,tracer,tracer2,tracer3",
	    .note = "one trail a model, the first set in this order",
	    .source = "QuakeForge libs/client/cl_effects.c" },
};

// The palette indices holey makes see-through in an engine, for a model
// of each game.
constexpr int CUT_0 = 1, CUT_255 = 2;

// The two columns differ where an engine treats the games differently, as FTE does; the rest
// repeat one value.
struct holey_fact {
	engine_set engines;
	int quake, hexen2;  // CUT_0, CUT_255, both or none
	const char *note, *source;
};

// An engine with no see-through skin has a row with zeros, which reads the same to cuts_of as
// having no row but records that the engine was looked at.
const holey_fact HOLEY[] = {
	{ .engines = QUAKESPASM_FAMILY,
	    .quake = CUT_255,
	    .hexen2 = CUT_255,
	    .note = "index 255, for any game",
	    .source = "QuakeSpasm Quake/gl_model.c" },
	{ .engines = FTE,
	    .quake = CUT_255,
	    .hexen2 = CUT_0,
	    .note = "index 255 in its Quake configurations (mod_h2holey_bugged 1), 0 in its "
		    "Hexen II mode",
	    .source = "FTE engine/gl/gl_model.h" },
	{ .engines = UHEXEN2,
	    .quake = CUT_0 | CUT_255,
	    .hexen2 = CUT_0 | CUT_255,
	    .note = "index 0 and 255 in its GL renderer",
	    .source = "uHexen2 engine/h2shared/gl_model.c" },
	{ .engines = HEXEN2,
	    .quake = CUT_0 | CUT_255,
	    .hexen2 = CUT_0 | CUT_255,
	    .note = "index 0 and 255 in its GL renderer (0 alone in its software one)",
	    .source = "Hexen II H2MP/code/gl_model.c:1553-1554, gl_draw.c:1421-1486" },
	{ .engines = DARKPLACES | QUAKEFORGE | GLQUAKE | WINQUAKE,
	    .quake = 0,
	    .hexen2 = 0,
	    .note = "no see-through skin: DarkPlaces reads bit 14 as its own, QuakeForge, GLQuake "
		    "and WinQuake have no holey",
	    .source = "DarkPlaces protocol.h; QuakeForge include/QF/model.h; Quake "
		      "WinQuake/gl_model.c, model.c" },
};

// The row of BITS that says most of what engine `e` does with `bit`, or
// nullptr for none.
const bit_fact *bit_fact_of(engine e, int bit)
{
	// Points into BITS, which lasts as long as the program, so callers may keep the result.
	const bit_fact *found = nullptr;
	// Keeps the narrowest row that covers the bit. For uHexen2 and bit 14 the row 0 to 24 is found
	// first, with a difference of 24, then the row 14 to 14, with 0, replaces it. The comparison
	// is strict, so of two equally wide rows the earlier stays.
	for (const bit_fact &f : BITS)
		if (has(f.engines, e) && bit >= f.first && bit <= f.last &&
		    (found == nullptr || f.last - f.first < found->last - found->first))
			found = &f;
	return found;
}

// Works on a table of any row type that has an `engines` set, with its length deduced from the
// array. Unlike bit_fact_of it does not weigh rows against each other.
template <typename fact, std::size_t count>
const fact *fact_of(const fact (&table)[count], engine e)
{
	for (const fact &f : table)
		if (has(f.engines, e))
			return &f;
	return nullptr;
}

// Every game but Quake takes the `hexen2` column, Half-Life's included. An engine without a row
// cuts nothing.
int cuts_of(engine e, game g)
{
	const holey_fact *h = fact_of(HOLEY, e);
	return h == nullptr ? 0 : g == game::QUAKE ? h->quake : h->hexen2;
}

// The indices of `cuts`: "255", "0 and 255".
std::string cut_words(int cuts)
{
	// Both bits are tested first as one value; after that only single bits or 0 are left. The word
	// "nothing" is for a game that holey leaves whole in an engine where it cuts for the other.
	return cuts == (CUT_0 | CUT_255) ? "0 and 255" :
	    cuts == CUT_0                ? "0" :
	    cuts == CUT_255              ? "255" :
					   "nothing";
}

// What holey makes see-through in engine `e`: "see-through 255 (0 in
// Hexen II)", "no see-through".
std::string holey_words(engine e)
{
	// Names the games apart only where they differ, so that uHexen2 gives "see-through 0 and 255"
	// and DarkPlaces, with 0 for both, "no see-through".
	const int quake = cuts_of(e, game::QUAKE), hexen2 = cuts_of(e, game::HEXEN2);
	if (quake == hexen2)
		return quake == 0 ? "no see-through" : "see-through " + cut_words(quake);
	return "see-through " + cut_words(quake) + " (" + cut_words(hexen2) + " in Hexen II)";
}

// The bits of 0 to 31 for which `holds(bit)`.
template <typename test> uint32_t bits_where(test holds)
{
	// Built from unsigned values, so that setting bit 31 is a plain shift and not a signed
	// overflow.
	uint32_t bits = 0;
	for (int bit = 0; bit < 32; bit++)
		if (holds(bit))
			bits |= 1u << bit;
	return bits;
}

// Gives `visit` the bit of each of Quake's effects named in `names`,
// which are joined by commas.
template <typename visitor> void each_effect(std::string_view names, visitor visit)
{
	// Takes one name off the front each time round, until the list is empty or `visit` returns
	// true to stop. An empty list visits nothing.
	while (!names.empty()) {
		// For the last name this is npos, which substr takes as "to the end".
		const std::size_t comma = names.find(',');
		const int bit = effect_bit(game::QUAKE, names.substr(0, comma));
		if (bit >= 0 && visit(bit))
			return;
		// The last name needs its own case: npos + 1 wraps round to 0, nothing would be removed
		// and the loop would never end.
		names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
	}
}

// How many engines give `bit` a meaning.
int readers_of(int bit)
{
	// Counts engines and not rows, so the four of the QuakeSpasm family add four for a bit they
	// read. Bits that are dropped, or kept and unread, add nothing.
	int readers = 0;
	for (int i = 0; i < QUAKE_ENGINE_COUNT; i++)
		readers += engine_use(static_cast<engine>(i), bit) == bit_use::READS;
	return readers;
}

}  // namespace

// The index is not checked, so `e` must be one of the enum's values.
const char *engine_name(engine e)
{
	return ENGINES[static_cast<int>(e)].name;
}

const char *engine_title(engine e)
{
	return ENGINES[static_cast<int>(e)].title;
}

// Matches the short name exactly, with case: "vkquake" is found, the title "vkQuake" is not. `*e`
// is written only on a match, so a caller must test the result before using it.
bool engine_named(std::string_view name, engine *e)
{
	for (int i = 0; i < ENGINE_COUNT; i++)
		if (name == ENGINES[i].name) {
			*e = static_cast<engine>(i);
			return true;
		}
	return false;
}

// The two tables are searched as one list, so callers need not know whether the format has a flags
// field. An unknown format gives the empty set.
engine_set engines_loading(std::string_view identifier)
{
	for (const load_fact &f : LOADS)
		if (identifier == f.identifier)
			return f.engines;
	for (const borrowed_fact &f : BORROWED)
		if (identifier == f.format)
			return f.loading;
	return 0;
}

// Only LOADS is searched: a format in BORROWED has no field to read, so "MD2" gives 0 though two
// engines load it. "INTERQUAKEMODEL" gives FTE and QuakeSpasm-Spiked, two of the four that load
// it, and "IDPO", with `reading` at 0, gives all eleven.
engine_set engines_reading_flags(std::string_view identifier)
{
	for (const load_fact &f : LOADS)
		if (identifier == f.identifier)
			return f.reading != 0 ? f.reading : f.engines;
	return 0;
}

// An unknown format and one whose engines all set the flags to 0, such as MD2, give the same empty
// pair; engines_loading tells them apart.
borrowed_flags flags_elsewhere(std::string_view format)
{
	for (const borrowed_fact &f : BORROWED)
		if (format == f.format)
			return f.engines;
	return { 0, 0 };
}

// Says READS only when there is something to name: a written reading, a holey row or an effect
// name in the row's game. A wide row can therefore cover bits without an effect, which come out as
// NOTHING. engine_reading relies on this, as it makes a string of that name without testing it for
// nullptr.
bit_use engine_use(engine e, int bit)
{
	const bit_fact *f = bit_fact_of(e, bit);
	if (f == nullptr)
		return bit_use::NOTHING;
	if (f->use == bit_use::READS && f->reading == nullptr && !f->holey &&
	    effect_name(f->named_in, bit) == nullptr)
		return bit_use::NOTHING;
	return f->use;
}

// The order of the tests matters. Dropped bits are answered first, whatever the row says of them;
// then a bit with no row or no words is "unread". DarkPlaces' bits 18 and 19 are NOTHING too, but
// carry a reading, so they pass that test and give "unused".
std::string engine_reading(engine e, int bit)
{
	const bit_fact *f = bit_fact_of(e, bit);
	const bit_use use = engine_use(e, bit);
	if (use == bit_use::DROPPED || use == bit_use::DROPPED_ON_LOAD)
		return "dropped";
	if (f == nullptr || (use == bit_use::NOTHING && f->reading == nullptr))
		return "unread";
	// Holey is described from the table HOLEY and not from the row, so a change there reaches
	// these words too. DarkPlaces has a reading of its own as well, which gives "selectable, no
	// see-through".
	if (f->holey)
		return f->reading != nullptr ? std::string(f->reading) + ", " + holey_words(e) :
					       holey_words(e);
	return f->reading != nullptr ? f->reading : effect_name(f->named_in, bit);
}

// The same flags can give different trails: with rocket and gib both set, QuakeSpasm draws gib and
// FTE rocket. The names are looked up among Quake's effects whatever the model's game.
const char *trail_drawn(engine e, uint32_t flags)
{
	const trail_fact *order = fact_of(TRAILS, e);
	if (order == nullptr)
		return nullptr;
	const char *drawn = nullptr;
	each_effect(order->order, [&](int bit) {
		// An unset bit puts nullptr back, so after the last name `drawn` holds a trail only if the
		// walk stopped at one. The shift binds tighter than the &, so this tests the one bit.
		drawn = flags >> bit & 1 ? effect_name(game::QUAKE, bit) : nullptr;
		return drawn != nullptr;
	});
	return drawn;
}

// Tells what holey would cut, without asking whether the flag is set or the engine reads it;
// see_through adds both tests. An index other than 0 and 255 is never cut. In FTE, 255 is cut for
// Quake and 0 for Hexen II.
bool holey_cuts(engine e, game g, int index)
{
	const int cuts = cuts_of(e, g);
	return index == 0 ? (cuts & CUT_0) != 0 : index == 255 && (cuts & CUT_255) != 0;
}

// The indices come in the order of HOLEY_INDICES, 0 before 255. DarkPlaces passes the test of the
// bit, since it reads bit 14 as its own, and ends with an empty list only because its row in HOLEY
// has no cuts.
std::vector<int> see_through(engine e, game g, uint32_t flags)
{
	std::vector<int> indices;
	const int holey = effect_bit(game::QUAKE, "holey");
	if ((flags >> holey & 1) && engine_use(e, holey) == bit_use::READS)
		for (int index : HOLEY_INDICES)
			if (holey_cuts(e, g, index))
				indices.push_back(index);
	return indices;
}

// Quake leaves the switch to reach the last return, which also serves a value that no case names.
engine engine_of_game(game g)
{
	switch (g) {
	case game::HEXEN2:
		return engine::UHEXEN2;
	case game::HALF_LIFE:
	case game::HALF_LIFE_TEXTURE:
		return engine::XASH3D;
	case game::QUAKE:
		break;
	}
	return engine::QUAKESPASM;
}

// Joins the trails of all the rows, so a name added to one engine's order is enough to add its
// bit.
uint32_t trail_bits()
{
	static const uint32_t BITS_OF_TRAILS = [] {
		uint32_t bits = 0;
		for (const trail_fact &f : TRAILS)
			each_effect(f.order, [&](int bit) {
				bits |= 1u << bit;
				// False keeps each_effect going through the whole list, where trail_drawn stops at
				// the first set bit.
				return false;
			});
		return bits;
	}();
	return BITS_OF_TRAILS;
}

// Clears only the bits dropped on load. QuakeSpasm keeps bits 0 to 7 and 14, which is 0x40FF;
// DarkPlaces keeps all 32, as its bits 24 to 31 are dropped later than the load.
uint32_t kept_on_load(engine e)
{
	static const auto KEPT = [] {
		// Starts without values; the loop must fill a slot for each engine, GoldSrc and Xash3D
		// too, whose slots have every bit set because no row drops one.
		std::array<uint32_t, ENGINE_COUNT> kept;
		for (int i = 0; i < ENGINE_COUNT; i++)
			kept[i] = bits_where([i](int bit) {
				return engine_use(static_cast<engine>(i), bit) !=
				    bit_use::DROPPED_ON_LOAD;
			});
		return kept;
	}();
	return KEPT[static_cast<int>(e)];
}

// The count is of engines that read the bit, even if they give it different meanings: bit 12 has
// DarkPlaces' noshadow and QuakeForge's glow trail. Bit 31 is left out, as FTE alone reads it.
uint32_t meaning_bits()
{
	static const uint32_t BITS_WITH_MEANINGS = bits_where([](int bit) {
		return effect_name(game::QUAKE, bit) == nullptr && readers_of(bit) >= 2;
	});
	return BITS_WITH_MEANINGS;
}

// A bit is in the mask when it is dropped or does nothing in every engine. Bits 25 to 30 are,
// since no row reads them; bit 31 is not, because of FTE's green blood trail.
uint32_t unread_bits()
{
	static const uint32_t BITS_UNREAD = bits_where(
	    [](int bit) { return readers_of(bit) == 0; });
	return BITS_UNREAD;
}
