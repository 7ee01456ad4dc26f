/*
 * Says what the known Quake engines do with the flags of a model, and turns the differences into
 * notes on a model being checked. The engines' behaviour is data: rows of FACTS, searched by
 * fact_about for an engine and a bit or game, and by engines_loading for a format. notes_for first
 * finds the engines that load the format, then passes that set to the holey, trail and meaning
 * helpers, which append to one vector. Sets of engines are bit masks, bit n being the engine of
 * value n. The tables are constant, so the public functions may be called in any order.
 */
#include "flags/engines.h"

#include <initializer_list>

#include "format/names.h"

namespace {

// These four share their rows for bits, trails and holey. QSS also has a constant of its own
// below, because it loads MD16 and the other three do not.
constexpr engine_set QUAKESPASM_FAMILY = 1u << static_cast<int>(engine::QUAKESPASM) |
    1u << static_cast<int>(engine::IRONWAIL) | 1u << static_cast<int>(engine::VKQUAKE) |
    1u << static_cast<int>(engine::QSS);
constexpr engine_set DARKPLACES = 1u << static_cast<int>(engine::DARKPLACES);
constexpr engine_set FTE = 1u << static_cast<int>(engine::FTE);
constexpr engine_set UHEXEN2 = 1u << static_cast<int>(engine::UHEXEN2);
constexpr engine_set QUAKEFORGE = 1u << static_cast<int>(engine::QUAKEFORGE);
constexpr engine_set QSS = 1u << static_cast<int>(engine::QSS);

// The bit of holey, and the trail bits of Quake.
constexpr int HOLEY = 14;
// Bit 3 is left out because it is Quake's rotation, which can be set beside a trail without
// competing with it.
constexpr uint32_t TRAIL_BITS = 0xF7;  // bits 0, 1, 2, 4, 5, 6, 7

// What a fact of the table is about.
enum class fact_kind {
	LOADS,  // the engines load models of the format `identifier`
	READS,  // they read bits `first` to `last` so (`reading`, or the effect `as` names)
	TRAILS,  // of several trail bits, they draw the first of `trails`
	HOLEY,  // holey makes these indices see-through, in the game `as`
};

// Short forms for the table. They are or-ed together for an engine that hides both indices, and
// holey_engines compares the result for equality.
constexpr int INDEX_0 = HOLEY_INDEX_0, INDEX_255 = HOLEY_INDEX_255;

// One row of FACTS. The kind decides which of the fields below mean something; the others hold 0,
// nullptr or game::QUAKE as filler, so test the kind before reading them.
struct engine_fact {
	engine_set engines;
	fact_kind kind;
	const char *identifier;  // LOADS
	// Both ends are inclusive; a row for a single bit has the same number twice.
	int first, last;  // READS
	const char *reading;  // READS; nullptr for the effect of `as`
	// For READS it picks the game whose effect names apply when `reading` is nullptr; for HOLEY it
	// is the game the row is looked up by.
	game as;  // READS, HOLEY
	// Separated by commas without spaces, since trail_drawn looks up the text between commas as it
	// stands.
	const char *trails;  // TRAILS: the effects' names, in the order tried
	int indices;  // HOLEY: INDEX_0, INDEX_255, both or none
	const char *note;
	const char *source;
};

// The facts, as the engines' sources show them. Where an engine is not
// named for a bit, it keeps the bit and does nothing with it ("unread").
const engine_fact FACTS[] = {
	{ ALL_ENGINES, fact_kind::LOADS, "IDPO", 0, 0, nullptr, game::QUAKE, nullptr, 0,
	    "every engine loads Quake's models", "each engine's alias-model loader" },
	{ QUAKEFORGE | QSS | FTE, fact_kind::LOADS, "MD16", 0, 0, nullptr, game::QUAKE, nullptr, 0,
	    "only these load QuakeForge's 16-bit models",
	    "QuakeForge include/QF/model.h; QuakeSpasm-Spiked Quake/gl_model.c; FTE engine/common/com_mesh.c" },
	{ UHEXEN2 | FTE, fact_kind::LOADS, "RAPO", 0, 0, nullptr, game::QUAKE, nullptr, 0,
	    "only these load Hexen II's mission-pack models",
	    "uHexen2 engine/h2shared/gl_model.c; FTE engine/common/com_mesh.c" },

	{ QUAKESPASM_FAMILY, fact_kind::READS, nullptr, 0, 7, nullptr, game::QUAKE, nullptr, 0,
	    "Quake's trails and rotation", "QuakeSpasm Quake/cl_main.c" },
	{ QUAKESPASM_FAMILY, fact_kind::READS, nullptr, 14, 14, "see-through 255", game::QUAKE,
	    nullptr, 0, "MF_HOLEY", "QuakeSpasm Quake/gl_model.h" },
	{ QUAKESPASM_FAMILY, fact_kind::READS, nullptr, 8, 13, "dropped", game::QUAKE, nullptr, 0,
	    "the loader keeps only flags & (0xFF | MF_HOLEY)", "QuakeSpasm Quake/gl_model.c" },
	{ QUAKESPASM_FAMILY, fact_kind::READS, nullptr, 15, 31, "dropped", game::QUAKE, nullptr, 0,
	    "the loader keeps only flags & (0xFF | MF_HOLEY)", "QuakeSpasm Quake/gl_model.c" },

	{ DARKPLACES, fact_kind::READS, nullptr, 0, 7, nullptr, game::QUAKE, nullptr, 0,
	    "Quake's trails and rotation", "DarkPlaces cl_main.c" },
	{ DARKPLACES, fact_kind::READS, nullptr, 8, 8, "nogunbob", game::QUAKE, nullptr, 0,
	    "bits 8-23 are passed on as entity effects", "DarkPlaces model_alias.c, protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 9, 9, "fullbright", game::QUAKE, nullptr, 0,
	    "EF_FULLBRIGHT", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 10, 10, "flame", game::QUAKE, nullptr, 0,
	    "EF_FLAME", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 11, 11, "stardust", game::QUAKE, nullptr, 0,
	    "EF_STARDUST", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 12, 12, "noshadow", game::QUAKE, nullptr, 0,
	    "EF_NOSHADOW", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 13, 13, "nodepthtest", game::QUAKE, nullptr, 0,
	    "EF_NODEPTHTEST", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 14, 14, "selectable, no see-through", game::QUAKE,
	    nullptr, 0, "EF_SELECTABLE: DarkPlaces does not honour holey",
	    "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 15, 15, "doublesided", game::QUAKE, nullptr, 0,
	    "EF_DOUBLESIDED", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 16, 16, "noselfshadow", game::QUAKE, nullptr, 0,
	    "EF_NOSELFSHADOW", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 17, 17, "dynamicmodellight", game::QUAKE, nullptr,
	    0, "EF_DYNAMICMODELLIGHT", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 18, 19, "unused", game::QUAKE, nullptr, 0,
	    "no effect has these bits", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 20, 20, "restartanim", game::QUAKE, nullptr, 0,
	    "EF_RESTARTANIM_BIT", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 21, 21, "teleport", game::QUAKE, nullptr, 0,
	    "EF_TELEPORT_BIT", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 22, 22, "lowprecision", game::QUAKE, nullptr, 0,
	    "EF_LOWPRECISION", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 23, 23, "nomodelflags", game::QUAKE, nullptr, 0,
	    "EF_NOMODELFLAGS", "DarkPlaces protocol.h" },
	{ DARKPLACES, fact_kind::READS, nullptr, 24, 31, "dropped", game::QUAKE, nullptr, 0,
	    "only bits 0-23 reach the entity", "DarkPlaces model_alias.c" },

	{ FTE, fact_kind::READS, nullptr, 0, 7, nullptr, game::QUAKE, nullptr, 0,
	    "Quake's trails and rotation", "FTE engine/client/r_part.c" },
	{ FTE, fact_kind::READS, nullptr, 8, 9, nullptr, game::HEXEN2, nullptr, 0,
	    "Hexen II's trails on any model, in builds with Hexen II support",
	    "FTE engine/gl/gl_model.h, engine/client/r_part.c" },
	{ FTE, fact_kind::READS, nullptr, 11, 13, nullptr, game::HEXEN2, nullptr, 0,
	    "Hexen II's trails and transparency", "FTE engine/gl/gl_model.h" },
	{ FTE, fact_kind::READS, nullptr, 15, 15, nullptr, game::HEXEN2, nullptr, 0,
	    "Hexen II's transparency", "FTE engine/gl/gl_model.h" },
	{ FTE, fact_kind::READS, nullptr, 17, 23, nullptr, game::HEXEN2, nullptr, 0,
	    "Hexen II's trails", "FTE engine/gl/gl_model.h, engine/client/r_part.c" },
	{ FTE, fact_kind::READS, nullptr, 14, 14, "see-through 255 (0 in Hexen II)", game::QUAKE,
	    nullptr, 0, "mod_h2holey_bugged 1 in its Quake configurations",
	    "FTE engine/gl/gl_model.h" },
	{ FTE, fact_kind::READS, nullptr, 31, 31, "green blood trail", game::QUAKE, nullptr, 0,
	    "MFH2_SPIDERBLOOD", "FTE engine/gl/gl_model.h" },

	{ UHEXEN2, fact_kind::READS, nullptr, 0, 24, nullptr, game::HEXEN2, nullptr, 0,
	    "Hexen II's effects; mip_map and mip_map_far only in its software renderer",
	    "uHexen2 engine/h2shared/gl_model.h, engine/hexen2/cl_main.c" },
	{ UHEXEN2, fact_kind::READS, nullptr, 14, 14, "see-through 0 and 255", game::HEXEN2,
	    nullptr, 0, "its GL renderer makes both see-through",
	    "uHexen2 engine/h2shared/gl_model.c" },

	{ QUAKEFORGE, fact_kind::READS, nullptr, 0, 7, nullptr, game::QUAKE, nullptr, 0,
	    "Quake's trails and rotation", "QuakeForge libs/client/cl_effects.c" },
	{ QUAKEFORGE, fact_kind::READS, nullptr, 12, 12, "glow trail", game::QUAKE, nullptr, 0,
	    "EF_GLOWTRAIL", "QuakeForge include/QF/model.h, libs/client/cl_effects.c" },

	{ QUAKESPASM_FAMILY | DARKPLACES | UHEXEN2, fact_kind::TRAILS, nullptr, 0, 0, nullptr,
	    game::QUAKE, "gib,zomgib,tracer,tracer2,rocket,grenade,tracer3", 0,
	    "one trail a model, the first set in this order",
	    "QuakeSpasm Quake/cl_main.c; DarkPlaces cl_main.c; uHexen2 engine/hexen2/cl_main.c" },
	{ FTE, fact_kind::TRAILS, nullptr, 0, 0, nullptr, game::QUAKE,
	    "rocket,grenade,gib,tracer,zomgib,tracer2,tracer3", 0,
	    "one trail a model, the first set in this order", "FTE engine/client/r_part.c" },
	{ QUAKEFORGE, fact_kind::TRAILS, nullptr, 0, 0, nullptr, game::QUAKE,
	    "rocket,grenade,gib,zomgib,tracer,tracer2,tracer3", 0,
	    "one trail a model, the first set in this order",
	    "QuakeForge libs/client/cl_effects.c" },

	{ QUAKESPASM_FAMILY, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::QUAKE, nullptr,
	    INDEX_255, "index 255, for any game", "QuakeSpasm Quake/gl_model.c" },
	{ QUAKESPASM_FAMILY, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::HEXEN2, nullptr,
	    INDEX_255, "index 255, for any game", "QuakeSpasm Quake/gl_model.c" },
	{ FTE, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::QUAKE, nullptr, INDEX_255,
	    "index 255 in its Quake configurations (mod_h2holey_bugged 1)",
	    "FTE engine/gl/gl_model.h" },
	{ FTE, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::HEXEN2, nullptr, INDEX_0,
	    "index 0 in its Hexen II mode", "FTE engine/gl/gl_model.h" },
	{ UHEXEN2, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::HEXEN2, nullptr,
	    INDEX_0 | INDEX_255, "index 0 and 255 in its GL renderer",
	    "uHexen2 engine/h2shared/gl_model.c" },
	{ UHEXEN2, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::QUAKE, nullptr,
	    INDEX_0 | INDEX_255, "index 0 and 255 in its GL renderer",
	    "uHexen2 engine/h2shared/gl_model.c" },
	{ DARKPLACES | QUAKEFORGE, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::QUAKE, nullptr,
	    0, "no see-through skin: DarkPlaces reads bit 14 as its own, QuakeForge has no holey",
	    "DarkPlaces protocol.h; QuakeForge include/QF/model.h" },
	{ DARKPLACES | QUAKEFORGE, fact_kind::HOLEY, nullptr, 0, 0, nullptr, game::HEXEN2, nullptr,
	    0, "no see-through skin", "DarkPlaces protocol.h; QuakeForge include/QF/model.h" },
};

// Indexed by the value of the engine, so the rows must stay in the order of the enum. titles also
// lists engines in this order.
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
};

bool has(engine_set set, engine e)
{
	return (set & set_of(e)) != 0;
}

// The fact of `kind` about engine `e`, for the bit `bit` or the game `g`
// where those matter; nullptr for none.
const engine_fact *fact_about(engine e, fact_kind kind, int bit = -1, game g = game::QUAKE)
{
	// Of the rows that match, the narrowest range wins and a tie keeps the earlier row. For
	// uHexen2 and bit 14 both 0-24 and 14-14 match; the widths are 24 and 0, so "see-through 0 and
	// 255" is found whichever row comes first.
	const engine_fact *found = nullptr;
	for (const engine_fact &f : FACTS) {
		if (f.kind != kind || !has(f.engines, e))
			continue;
		// With the default bit of -1 no READS row can match, so a caller asking for READS has to
		// pass a bit.
		if (kind == fact_kind::READS && (bit < f.first || bit > f.last))
			continue;
		// The game matters for HOLEY alone: a READS row is found whatever its `as`, which is how
		// FTE's rows with Hexen II names are reached.
		if (kind == fact_kind::HOLEY && f.as != g)
			continue;
		// The narrower of two ranges that hold the bit says more.
		if (found == nullptr || f.last - f.first < found->last - found->first)
			found = &f;
	}
	return found;
}

// The engines of `set`, by their own names: "QuakeSpasm, ironwail and FTE".
std::string titles(engine_set set)
{
	std::vector<const char *> names;
	for (int i = 0; i < ENGINE_COUNT; i++)
		if (set & 1u << i)
			names.push_back(ENGINES[i].title);
	std::string text;
	// The last name is joined with " and ", those before it with commas: two names give "A and B",
	// three give "A, B and C". An empty set gives an empty string.
	for (std::size_t i = 0; i < names.size(); i++) {
		if (i > 0)
			text += i + 1 == names.size() ? " and " : ", ";
		text += names[i];
	}
	return text;
}

// "draw" after several engines, "draws" after one.
std::string verb(engine_set set, const char *plural, const char *singular)
{
	// Clearing the lowest bit leaves something only when two or more are set: 6 & 5 is 4, so
	// plural; 4 & 3 is 0, so singular. An empty set would also count as singular, but the callers
	// test for it first.
	return (set & (set - 1)) != 0 ? plural : singular;
}

// The images of a census, by name: "skin 0, skin 1 image 2 and 3 more".
std::string image_names(const std::vector<skin_image> &first, uint64_t count)
{
	std::string text;
	// `first` may hold fewer images than `count`. " and " goes before the last one only when the
	// list is complete; otherwise the remainder takes that place. Two skins with a count of 5 give
	// "skin 0, skin 1 and 3 more".
	for (std::size_t i = 0; i < first.size(); i++) {
		if (i > 0)
			text += i + 1 == first.size() && count == first.size() ? " and " : ", ";
		text += "skin " + std::to_string(first[i].skin);
		// A negative image number means there is none to tell, and the skin alone is named.
		if (first[i].image >= 0)
			text += " image " + std::to_string(first[i].image);
	}
	if (count > first.size())
		text += " and " + std::to_string(count - first.size()) + " more";
	return text;
}

// The bits of `bits` as a list: "bits 8, 9 and 31", "bit 31".
std::string bit_list(uint32_t bits)
{
	std::vector<int> set;
	for (int bit = 0; bit < 32; bit++)
		if (bits >> bit & 1)
			set.push_back(bit);
	// Callers pass at least one bit; for 0 the result would be the bare word "bits ".
	std::string text = set.size() == 1 ? "bit " : "bits ";
	for (std::size_t i = 0; i < set.size(); i++) {
		if (i > 0)
			text += i + 1 == set.size() ? " and " : ", ";
		text += std::to_string(set[i]);
	}
	return text;
}

// The trail that engine `e` draws for `flags`, or nullptr when it has no
// order of trails or none of them is set.
const char *trail_drawn(engine e, uint32_t flags)
{
	const engine_fact *order = fact_about(e, fact_kind::TRAILS);
	if (order == nullptr)
		return nullptr;
	// Walks the comma list from the front and stops at the first trail that is set, so the order
	// of names in the table is the priority. With rocket and gib both set, QuakeSpasm's list
	// yields gib and FTE's yields rocket.
	std::string_view trails = order->trails;
	while (!trails.empty()) {
		const std::size_t comma = trails.find(',');
		const std::string_view name = trails.substr(0, comma);
		const int bit = effect_bit(game::QUAKE, name);
		// A name without a bit is passed over; testing that first also keeps a negative number out
		// of the shift. The result comes from effect_name because `name` is a slice of the list
		// and has no terminating zero of its own.
		if (bit >= 0 && (flags >> bit & 1))
			return effect_name(game::QUAKE, bit);
		// The last name has no comma after it, so the rest is removed whole and the loop ends.
		trails.remove_prefix(comma == std::string_view::npos ? trails.size() : comma + 1);
	}
	return nullptr;
}

}  // namespace

int holey_indices(engine e, game g)
{
	const engine_fact *holey = fact_about(e, fact_kind::HOLEY, -1, g);
	// No row and a row with 0 give the same answer: no index becomes see-through.
	return holey != nullptr ? holey->indices : 0;
}

namespace {

// The engines of `loaders` whose holey makes exactly `indices` see-through
// in the game `g`.
engine_set holey_engines(engine_set loaders, game g, int indices)
{
	// The match is exact: an engine that hides both indices is not in the set for INDEX_255 alone.
	// Asking for 0 gives the engines that ignore holey.
	engine_set set = 0;
	for (int i = 0; i < ENGINE_COUNT; i++)
		if ((loaders & 1u << i) && holey_indices(static_cast<engine>(i), g) == indices)
			set |= 1u << i;
	return set;
}

// Adds notes about bit 14 and does nothing when it is clear. The engines are sorted by the palette
// indices they hide in the game `names`, and each group is held against the matching count of the
// census.
void holey_notes(const mdl_header &header, game names, engine_set loaders, skins_problem problem,
    const skin_census &skins, std::vector<check_note> *notes)
{
	if (!(header.flags >> HOLEY & 1))
		return;
	// This note depends on the flags alone, so it comes before the test of `problem` and is given
	// even when the skins could not be read.
	const engine_set none = holey_engines(loaders, names, 0);
	if (none != 0)
		notes->push_back({ "holey-ignored", none,
		    "holey is set, and " + titles(none) + " " + verb(none, "show", "shows") +
			" no see-through skin" });
	// What follows relies on the counts in `skins`, which mean nothing when reading the skins
	// failed.
	if (problem != skins_problem::NONE)
		return;
	// The game changes who is in this set: FTE belongs to it for a Quake model, but hides index 0
	// instead for a Hexen II one.
	const engine_set at_255 = holey_engines(loaders, names, INDEX_255);
	if (at_255 != 0 && skins.without_255 > 0)
		notes->push_back({ "holey-no-255", at_255,
		    "holey is set and " + image_names(skins.first_without_255, skins.without_255) +
			(skins.without_255 > 1 ? " have" : " has") + " no pixel of index 255: " +
			titles(at_255) + " " + verb(at_255, "draw", "draws") +
			" it opaque; give the see-through pixels index 255" });
	if (names != game::HEXEN2)
		return;
	// An engine is taken up only if some image would come out opaque in it: hiding index 0 alone
	// fails on an image without a 0, hiding both fails on an image with neither.
	const engine_set at_0 = skins.without_0 > 0 ? holey_engines(loaders, names, INDEX_0) :
						      engine_set{ 0 };
	const engine_set at_either = skins.without_either > 0 ?
	    holey_engines(loaders, names, INDEX_0 | INDEX_255) :
	    engine_set{ 0 };
	if (at_0 != 0 || at_either != 0) {
		const bool neither = at_0 == 0;
		notes->push_back({ "holey-no-0", at_0 | at_either,
		    "holey is set and " +
			(neither ? image_names(skins.first_without_either, skins.without_either) +
				    (skins.without_either > 1 ? " have" : " has") +
				    " no pixel of index 0 or 255" :
				   image_names(skins.first_without_0, skins.without_0) +
				    (skins.without_0 > 1 ? " have" : " has") +
				    " no pixel of index 0") +
			": " + titles(at_0 | at_either) + " " +
			verb(at_0 | at_either, "draw", "draws") + " it opaque in Hexen II" });
	}
}

// Adds one note when two or more trails are set, naming for each group of engines the trail it
// draws. The groups come from trail_drawn, so they follow the order lists in FACTS.
void trail_notes(uint32_t flags, engine_set loaders, std::vector<check_note> *notes)
{
	// Rotation is masked away first: flags 0x09 leave 0x01, a single trail, and nothing is noted.
	// Flags 0x05 leave 5 & 4 = 4, not zero, and go on.
	uint32_t trails = flags & TRAIL_BITS;
	if ((trails & (trails - 1)) == 0)
		return;
	// The engines, grouped by the trail each draws.
	std::string text = "several trails are set (";
	for (int bit = 0, first = 1; bit < 8; bit++)
		if (trails >> bit & 1) {
			text += first ? "" : ", ";
			text += effect_name(game::QUAKE, bit);
			first = 0;
		}
	text += ") and one is drawn:";
	engine_set told = 0, drawing = 0;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		// Engines that do not load the model, are already in an earlier group or draw none of the
		// set trails give nullptr and are skipped.
		const char *trail = has(loaders, e) && !has(told, e) ? trail_drawn(e, flags) :
								       nullptr;
		if (trail == nullptr)
			continue;
		engine_set same = 0;
		// Starting at `i` is enough: an earlier engine with the same trail would have put this one
		// in its own group. The trails are compared as text, not as pointers.
		for (int j = i; j < ENGINE_COUNT; j++) {
			const char *other = has(loaders, static_cast<engine>(j)) ?
			    trail_drawn(static_cast<engine>(j), flags) :
			    nullptr;
			if (other != nullptr && std::string_view(other) == trail)
				same |= 1u << j;
		}
		// The first group follows the colon, later ones a semicolon. With rocket and gib set, a
		// model every engine loads gets FTE and QuakeForge drawing rocket in the second group, the
		// other six drawing gib in the first.
		text += std::string(told == 0 ? " " : "; ") + titles(same) + " " +
		    verb(same, "draw ", "draws ") + trail;
		told |= same;
		drawing |= same;
	}
	if (drawing != 0)
		notes->push_back({ "several-trails", drawing, text });
}

// For each set bit, collects what the loading engines take it to mean and reports it when at least
// two meanings differ. All such bits share one note, whose engine set is the union of their
// readers.
void meaning_notes(uint32_t flags, engine_set loaders, std::vector<check_note> *notes)
{
	// Bits 8 to 13 and 15 to 23: DarkPlaces' own effects, Hexen II's in
	// the engines that read them so.
	const uint32_t bits = flags & 0x00FFBF00u;
	std::string text;
	engine_set readers = 0;
	for (int bit = 8; bit < 24; bit++) {
		if (!(bits >> bit & 1))
			continue;
		// Readings in the order first met, each with the engines that share it. For bit 12, FTE
		// and uHexen2 both take the Hexen II name and so fall into one entry, beside DarkPlaces'
		// "noshadow" and QuakeForge's "glow trail".
		std::vector<std::pair<std::string, engine_set>> readings;
		for (int i = 0; i < ENGINE_COUNT; i++) {
			const engine e = static_cast<engine>(i);
			const std::string reading = engine_reading(e, bit);
			// An engine that does nothing with the bit does not disagree about it. These words are
			// compared literally, so rows in FACTS and the fallback of engine_reading must keep
			// this spelling.
			if (!has(loaders, e) || reading == "dropped" || reading == "unread" ||
			    reading == "unused")
				continue;
			bool found = false;
			for (auto &[r, set] : readings)
				if (r == reading) {
					set |= set_of(e);
					found = true;
				}
			if (!found)
				readings.push_back({ reading, set_of(e) });
		}
		// One meaning, or none, is no conflict, and the bit stays out of the text.
		if (readings.size() < 2)
			continue;
		text += text.empty() ? "" : "; ";
		text += "bit " + std::to_string(bit) + " means";
		for (std::size_t i = 0; i < readings.size(); i++) {
			text += i == 0 ? " " : i + 1 == readings.size() ? " and " : ", ";
			text += readings[i].first + " in " + titles(readings[i].second);
			readers |= readings[i].second;
		}
	}
	if (readers != 0)
		notes->push_back({ "meaning-differs", readers, text });
}

}  // namespace

// The lower-case name that engine_named accepts, so the two convert back and forth. The value is
// used as an index unchecked and must be below ENGINE_COUNT.
const char *engine_name(engine e)
{
	return ENGINES[static_cast<int>(e)].name;
}

const char *engine_title(engine e)
{
	return ENGINES[static_cast<int>(e)].title;
}

// Compares exactly, including case, with the short names and not the titles. `*e` is written only
// on a match and keeps its old value otherwise.
bool engine_named(std::string_view name, engine *e)
{
	for (int i = 0; i < ENGINE_COUNT; i++)
		if (name == ENGINES[i].name) {
			*e = static_cast<engine>(i);
			return true;
		}
	return false;
}

engine_set engines_loading(std::string_view identifier)
{
	// The kind is tested before the identifier because the other kinds have nullptr there, which
	// must not be compared with a string_view. The first matching row holds the whole set, so a
	// format needs a single row; an unknown one gives the empty set.
	for (const engine_fact &f : FACTS)
		if (f.kind == fact_kind::LOADS && identifier == f.identifier)
			return f.engines;
	return 0;
}

// The wording of the table comes first, then the name of the effect in the row's game. A bit
// without a row is "unread", such as bit 14 in QuakeForge, and so is a bit inside a range for
// which the game has no effect name.
std::string engine_reading(engine e, int bit)
{
	const engine_fact *f = fact_about(e, fact_kind::READS, bit);
	if (f == nullptr)
		return "unread";
	if (f->reading != nullptr)
		return f->reading;
	const char *name = effect_name(f->as, bit);
	return name != nullptr ? name : "unread";
}

std::vector<check_note> notes_for(const mdl_header &header, game names, skins_problem problem,
    const skin_census &skins)
{
	std::vector<check_note> notes;
	// Notes speak only of engines that can load the model, so a format none of them loads gets an
	// empty list.
	const engine_set loaders = engines_loading(header.format);
	if (loaders == 0)
		return notes;
	holey_notes(header, names, loaders, problem, skins, &notes);
	// What QuakeSpasm and its kin clear on loading: all but bits 0 to 7 and 14. Flags 0x4101 have
	// bits 0, 8 and 14, which leaves 0x100 and the text "bit 8 is dropped by". For MD16 the note
	// names QuakeSpasm-Spiked alone, as the set is cut down to the loaders.
	const uint32_t dropped = header.flags & ~(0xFFu | 1u << HOLEY);
	if (dropped != 0 && (loaders & QUAKESPASM_FAMILY) != 0)
		notes.push_back({ "dropped-bits", loaders & QUAKESPASM_FAMILY,
		    bit_list(dropped) + ((dropped & (dropped - 1)) ? " are" : " is") +
			" dropped by " + titles(loaders & QUAKESPASM_FAMILY) +
			" when the model loads" });
	trail_notes(header.flags, loaders, &notes);
	meaning_notes(header.flags, loaders, &notes);
	// Bit 24 stays out because uHexen2's range reaches it, and bit 31 because FTE draws a trail
	// for it. A row that gives one of bits 25 to 30 a meaning requires changing this mask too.
	const uint32_t unread = header.flags & 0x7E000000u;  // bits 25 to 30
	if (unread != 0)
		notes.push_back({ "unread-bits", loaders,
		    bit_list(unread) + ((unread & (unread - 1)) ? " are" : " is") +
			" read by no engine" });
	// Added last and without an early return, so the notes drawn from the flags alone are still
	// given for such a model.
	if (problem != skins_problem::NONE)
		notes.push_back({ "skins-unreadable", loaders,
		    std::string("its skins could not be read: ") + skins_problem_text(problem) });
	return notes;
}
