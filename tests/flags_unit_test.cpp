// The pure parts of tevrin-flags: the effect names, the --set expressions,
// JSON strings, the command line and the lines printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "flags/change/expression.h"
#include "flags/change/plan.h"
#include "flags/facts/effects.h"
#include "flags/facts/limits.h"
#include "flags/notes/notes.h"
#include "flags/output/columns.h"
#include "flags/output/rows.h"
#include "format/census.h"
#include "format/json.h"
#include "test_bytes.h"
#include "tevrin-flags/options.h"

namespace {

using names = std::vector<std::string>;

// Bits are walked from 0 up, so the names come in rising bit order, and a bit its game has no name
// for is called bitN with N in decimal. 0x4008 holds bits 3 and 14, which gives rotate and then
// holey; 0x01FFFF00 holds bits 8 to 24, the seventeen names of its row.
TEST(EffectNames, EachGameNamesItsOwnBits)
{
	const struct {
		game g;
		uint32_t flags;
		names expected;
	} cases[] = {
		{ game::QUAKE, 0, {} },
		{ game::QUAKE, 0x88, { "rotate", "tracer3" } },
		{ game::QUAKE, 0x4008, { "rotate", "holey" } },
		{ game::QUAKE, 0xFF,
		    { "rocket", "grenade", "gib", "rotate", "tracer", "zomgib", "tracer2",
			"tracer3" } },
		// Hexen II's own bits have no name in Quake.
		{ game::QUAKE, 0x300, { "bit8", "bit9" } },
		{ game::HEXEN2, 0x300, { "fireball", "ice" } },
		{ game::HEXEN2, 0x01FFFF00,
		    { "fireball", "ice", "mip_map", "spit", "transparent", "spell", "holey",
			"special_trans", "face_view", "vorp_missile", "set_staff", "magicmissile",
			"boneshard", "scarab", "acidball", "bloodshot", "mip_map_far" } },
		{ game::HEXEN2, 0x80000000, { "bit31" } },
		{ game::QUAKE, 0x02000001, { "rocket", "bit25" } },
	};
	for (const auto &c : cases) {
		names given;
		// The shift binds tighter than the &, so this tests (flags >> bit) & 1. The flags are
		// unsigned, which keeps bit 31 an ordinary bit.
		for (int bit = 0; bit < 32; bit++)
			if (c.flags >> bit & 1)
				given.push_back(bit_name(c.g, bit));
		EXPECT_EQ(given, c.expected) << std::hex << c.flags;
	}
}

// The result is a bit's number, not its mask: holey is 14, not 0x4000. 0 is a real bit, so a name
// not found, the empty one among them, has to be -1.
TEST(EffectBit, NamesAreFoundInTheirGameWhateverTheCase)
{
	EXPECT_EQ(effect_bit(game::QUAKE, "holey"), 14);
	EXPECT_EQ(effect_bit(game::QUAKE, "Rotate"), 3);
	EXPECT_EQ(effect_bit(game::HEXEN2, "MIP_MAP_FAR"), 24);
	EXPECT_EQ(effect_bit(game::QUAKE, "ice"), -1);
	EXPECT_EQ(effect_bit(game::HEXEN2, "nothing"), -1);
	EXPECT_EQ(effect_bit(game::QUAKE, ""), -1);
}

// The value a --set expression gives a model whose flags are `current`, or
// the error it is refused with.
std::string changed(const std::string &expression, uint32_t current, game g = game::QUAKE)
{
	flags_change change;
	std::string error;
	// The change is applied only when the whole expression parsed, so a refused one never yields a
	// number.
	if (!parse_change(expression, g, &change, &error))
		return "error: " + error;
	return std::to_string(apply_change(change, current));
}

// Each note by its code and its engines' names: "too-many-vertices glquake".
std::vector<std::string> told_notes(const std::vector<check_note> &notes)
{
	std::vector<std::string> told;
	for (const check_note &note : notes) {
		std::string line = note.code;
		for (int i = 0; i < ENGINE_COUNT; i++)
			if (has(note.engines, static_cast<engine>(i)))
				line += std::string(" ") + engine_name(static_cast<engine>(i));
		told.push_back(line);
	}
	return told;
}

// The notes of a model of the format `format` whose flags are `flags`, of
// sound counts and sizes, whose skins' census is `skins` (or stopped at
// `problem`): by their codes, each with its engines' names.
std::vector<std::string> notes_of(const char *format, uint32_t flags, game names,
    skins_problem problem, const skin_census &skins)
{
	const std::string bytes = model(format, std::string(format) == "RAPO" ? 50 : 6, flags, 88);
	mdl_header header{};
	read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
	    &header);
	header.vertex_count = header.skin_vertex_count = 3;
	header.triangle_count = header.frame_count = header.skin_count = 1;
	header.skin_width = header.skin_height = 8;
	header.sync_type = 0;
	model_census census;
	census.skins_fault = problem;
	census.skins = skins;
	census.shape.poses = 1;
	return told_notes(notes_for(header, names, census));
}

TEST(NotesFor, EachNoteForTheEnginesItConcerns)
{
	skin_census with_255, without_255, without_0;
	with_255.images = without_255.images = without_0.images = 1;
	without_255.without_255 = 1;
	without_255.first_without_255 = { { 0, -1 } };
	without_0.without_0 = 1;
	without_0.first_without_0 = { { 0, -1 } };
	const std::string QUAKESPASM_AND_FTE = "quakespasm ironwail vkquake qss fte";
	const struct {
		const char *format;
		uint32_t flags;
		game names;
		skins_problem problem;
		skin_census skins;
		std::vector<std::string> notes;
	} cases[] = {
		{ "IDPO", 0, game::QUAKE, skins_problem::NONE, with_255, {} },
		// Holey: shown by none in four engines, and by the rest only where
		// a skin has index 255.
		{ "IDPO", 0x4000, game::QUAKE, skins_problem::NONE, with_255,
		    { "holey-ignored darkplaces quakeforge glquake winquake" } },
		{ "IDPO", 0x4000, game::QUAKE, skins_problem::NONE, without_255,
		    { "holey-ignored darkplaces quakeforge glquake winquake",
			"holey-no-255 " + QUAKESPASM_AND_FTE } },
		// In Hexen II's mission pack FTE cuts index 0 alone, uHexen2 and
		// Hexen II 0 and 255; the engines that do not load it say so.
		{ "RAPO", 0x4000, game::HEXEN2, skins_problem::NONE, without_0,
		    { "holey-no-0 fte",
			"format-unsupported quakespasm ironwail vkquake qss darkplaces glquake "
			"winquake" } },
		// rocket and gib: one trail drawn, not the same everywhere.
		{ "IDPO", 5, game::QUAKE, skins_problem::NONE, with_255,
		    { "several-trails quakespasm ironwail vkquake qss darkplaces fte uhexen2 "
		      "quakeforge glquake winquake hexen2" } },
		// Bit 25: dropped as the model loads by the QuakeSpasm family, which
		// keeps bits 0-7 and 14 alone, and read by none.
		{ "IDPO", 1u << 25, game::QUAKE, skins_problem::NONE, with_255,
		    { "dropped-bits quakespasm ironwail vkquake qss",
			"unread-bits quakespasm ironwail vkquake qss darkplaces fte uhexen2 "
			"quakeforge glquake winquake hexen2" } },
		// Skins that cannot be read, in the engines that load MD16; those
		// that do not say so.
		{ "MD16", 0, game::QUAKE, skins_problem::PAST_END, {},
		    { "skins-unreadable qss fte quakeforge",
			"format-unsupported quakespasm ironwail vkquake darkplaces uhexen2 glquake "
			"winquake hexen2" } },
		// A format with no flags field has no note.
		{ "IDST", 0x4000, game::QUAKE, skins_problem::NONE, without_255, {} },
	};
	for (const auto &c : cases)
		EXPECT_EQ(notes_of(c.format, c.flags, c.names, c.problem, c.skins), c.notes)
		    << c.format << " " << c.flags;
}

// The notes of a whole model, each by its code and its engines' names;
// its header's counts as `edit` leaves them, after its census, for counts
// no model made here holds.
std::vector<std::string> model_notes(const model_counts &counts,
    void (*edit)(mdl_header *header) = nullptr, std::vector<check_note> *whole = nullptr)
{
	const std::string bytes = shaped_model(counts);
	mdl_header header{};
	EXPECT_EQ(read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()),
		      bytes.size(), &header),
	    header_problem::NONE);
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		const std::size_t n = std::min(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, bytes.data() + offset, n);
		return static_cast<long long>(n);
	};
	const model_census census = census_of_model(header, static_cast<long long>(bytes.size()),
	    read);
	EXPECT_EQ(census.skins_fault, skins_problem::NONE);
	EXPECT_EQ(census.shape_fault, shape_problem::NONE);
	if (edit != nullptr)
		edit(&header);
	const std::vector<check_note> notes = notes_for(header, game::QUAKE, census);
	if (whole != nullptr)
		*whole = notes;
	return told_notes(notes);
}

TEST(LoadNotes, EachLimitJustUnderAndJustOver)
{
	const struct {
		const char *what;
		model_counts counts;
		std::vector<std::string> notes;
	} cases[] = {
		{ "a sound model", {}, {} },
		// Vertices: GLQuake's 1,024, then 2,000 in four engines.
		{ "1,024 vertices", { .vertices = 1024 }, {} },
		{ "1,025 vertices", { .vertices = 1025 }, { "too-many-vertices glquake" } },
		{ "2,001 vertices", { .vertices = 2001 },
		    { "too-many-vertices quakespasm uhexen2 glquake winquake hexen2" } },
		// Triangles: strips from about 1,170 and a fixed buffer of 2,048 in
		// the GL renderers of id's and Raven's code, QuakeSpasm's 4,096.
		{ "1,170 triangles", { .triangles = 1170 }, {} },
		{ "1,171 triangles", { .triangles = 1171 }, { "long-strips glquake hexen2" } },
		{ "2,049 triangles", { .triangles = 2049 },
		    { "too-many-triangles uhexen2 glquake hexen2" } },
		{ "4,097 triangles", { .triangles = 4097 },
		    { "too-many-triangles quakespasm uhexen2 glquake hexen2" } },
		// Poses, a group's frames counted: 256 in the same GL renderers,
		// 1,024 in QuakeSpasm, ironwail and QuakeSpasm-Spiked.
		{ "256 poses", { .frames = 200, .group = 56 }, {} },
		{ "257 poses", { .frames = 200, .group = 57 },
		    { "too-many-poses uhexen2 glquake hexen2" } },
		{ "1,024 poses", { .frames = 1024 },
		    { "too-many-poses quakespasm ironwail qss uhexen2 glquake hexen2" } },
		// Skins: 32 in every GL engine of id's or Raven's code.
		{ "32 skins", { .skins = 32 }, {} },
		{ "33 skins", { .skins = 33 },
		    { "too-many-skins quakespasm ironwail vkquake qss uhexen2 glquake hexen2" } },
		// Skin sizes.
		{ "480 rows", { .height = 480 }, {} },
		{ "481 rows", { .height = 481 },
		    { "skin-too-tall uhexen2 glquake winquake hexen2" } },
		{ "a width of 6, 8 rows", { .width = 6 },
		    { "skin-width uhexen2 winquake hexen2" } },
		{ "6 by 3", { .width = 6, .height = 3 },
		    { "skin-width uhexen2 winquake hexen2",
			"skin-area uhexen2 quakeforge glquake hexen2" } },
		{ "640 by 480", { .width = 640, .height = 480 }, {} },
		{ "644 by 480", { .width = 644, .height = 480 },
		    { "skin-too-large glquake hexen2" } },
		// Counts that only FTE refuses, and oddities of the shape.
		{ "2 vertices", { .vertices = 2 }, { "few-vertices fte" } },
		{ "sync type 2", { .sync_type = 2 }, { "bad-synctype darkplaces" } },
		{ "onseam 1", { .onseam = 1 },
		    { "bad-onseam uhexen2 quakeforge winquake hexen2" } },
		{ "a corner of vertex 3 of 3", { .corner = 3 },
		    { "bad-vertex-index quakespasm ironwail vkquake qss uhexen2 quakeforge glquake "
		      "winquake hexen2" } },
		{ "normal 161", { .normal = 161 }, {} },
		{ "normal 162", { .normal = 162 },
		    { "bad-normal quakespasm ironwail vkquake qss darkplaces fte uhexen2 quakeforge "
		      "glquake winquake hexen2" } },
		{ "a name of 16 bytes", { .unterminated = true },
		    { "unterminated-name qss glquake winquake hexen2" } },
		{ "a vertex out of its frame's bounds", { .loose = true },
		    { "bad-bounds uhexen2 quakeforge winquake hexen2" } },
		// The last vertex of the frame, one axis alone: above the most,
		// below the least, or on either bound, which is within.
		{ "z above the bounds", { .last_axis = 2, .last_value = 0xF1 },
		    { "bad-bounds uhexen2 quakeforge winquake hexen2" } },
		{ "y below the bounds", { .last_axis = 1, .last_value = 0x0F },
		    { "bad-bounds uhexen2 quakeforge winquake hexen2" } },
		{ "x on the most bound", { .last_axis = 0, .last_value = 0xF0 }, {} },
		{ "y on the least bound", { .last_axis = 1, .last_value = 0x10 }, {} },
		// A group's interval of 0: the software renderers quit, the GL ones
		// divide by it where the group has more than one frame.
		{ "an interval of 0 in a group of 1", { .group = 1, .interval = 0 },
		    { "bad-interval uhexen2 winquake hexen2" } },
		{ "an interval of 0 in a group of 2", { .group = 2, .interval = 0 },
		    { "bad-interval quakespasm ironwail vkquake qss uhexen2 glquake winquake hexen2" } },
		// What glows: fullbright colours, and index 255.
		{ "a pixel of 230", { .pixel = 230 },
		    { "fullbright quakespasm ironwail vkquake qss darkplaces fte uhexen2 quakeforge "
		      "glquake winquake hexen2" } },
		{ "a pixel of 255", { .pixel = 255 },
		    { "index-255 quakespasm ironwail vkquake qss darkplaces fte uhexen2 quakeforge "
		      "glquake winquake hexen2" } },
		// Hexen II's mission pack, which most engines do not load.
		{ "RAPO", { .identifier = "RAPO", .version = 50 },
		    { "format-unsupported quakespasm ironwail vkquake qss darkplaces glquake "
		      "winquake" } },
		// Poses: vkQuake's 2,047.
		{ "2,047 poses", { .frames = 2047 },
		    { "too-many-poses quakespasm ironwail qss uhexen2 glquake hexen2" } },
		{ "2,048 poses", { .frames = 2048 },
		    { "too-many-poses quakespasm ironwail vkquake qss uhexen2 glquake hexen2" } },
		// Groups: a frame group of no frame; a skin group, which Hexen II's
		// GL renderer misreads, and its interval of 0.
		{ "an empty frame group", { .empty_group = true },
		    { "empty-group quakespasm ironwail vkquake qss darkplaces uhexen2 quakeforge "
		      "glquake winquake hexen2" } },
		{ "a skin group", { .skin_group = 2 }, { "skin-groups hexen2" } },
		{ "a skin group's interval of 0", { .skin_group = 2, .skin_interval = 0 },
		    { "bad-interval uhexen2 winquake hexen2", "skin-groups hexen2" } },
		// With holey set, a skin is no opaque one: the GL renderers that
		// check the area of opaque skins alone let it be.
		{ "6 by 3, holey", { .flags = 0x4000, .width = 6, .height = 3 },
		    { "holey-ignored darkplaces quakeforge glquake winquake",
			"holey-no-255 quakespasm ironwail vkquake qss fte",
			"skin-width uhexen2 winquake hexen2", "skin-area quakeforge glquake" } },
	};
	for (const auto &c : cases)
		EXPECT_EQ(model_notes(c.counts), c.notes) << c.what;
}

TEST(LoadNotes, CountsNoModelHereHolds)
{
	// The header's counts past what each engine takes, the shape as made.
	const struct {
		const char *what;
		void (*edit)(mdl_header *header);
		std::vector<std::string> notes;
	} cases[] = {
		{ "no vertex", [](mdl_header *h) { h->vertex_count = 0; },
		    { "few-vertices fte",
			"no-vertices quakespasm ironwail vkquake qss uhexen2 quakeforge glquake "
			"winquake hexen2" } },
		{ "no triangle", [](mdl_header *h) { h->triangle_count = 0; },
		    { "no-triangles quakespasm ironwail vkquake qss fte uhexen2 quakeforge glquake "
		      "winquake hexen2" } },
		{ "no frame", [](mdl_header *h) { h->frame_count = 0; },
		    { "no-frames quakespasm ironwail vkquake qss fte uhexen2 quakeforge glquake "
		      "winquake hexen2" } },
		{ "32,767 vertices", [](mdl_header *h) { h->vertex_count = 32767; },
		    { "too-many-vertices quakespasm uhexen2 glquake winquake hexen2" } },
		{ "32,768 vertices", [](mdl_header *h) { h->vertex_count = 32768; },
		    { "too-many-vertices quakespasm ironwail vkquake uhexen2 glquake winquake "
		      "hexen2" } },
		{ "65,536 vertices", [](mdl_header *h) { h->vertex_count = 65536; },
		    { "too-many-vertices quakespasm ironwail vkquake darkplaces uhexen2 glquake "
		      "winquake hexen2" } },
		{ "65,537 vertices", [](mdl_header *h) { h->vertex_count = 65537; },
		    { "too-many-vertices quakespasm ironwail vkquake qss darkplaces uhexen2 glquake "
		      "winquake hexen2" } },
		{ "65,535 frames", [](mdl_header *h) { h->frame_count = 65535; }, {} },
		{ "65,536 frames", [](mdl_header *h) { h->frame_count = 65536; },
		    { "too-many-frames darkplaces" } },
	};
	for (const auto &c : cases)
		EXPECT_EQ(model_notes({}, c.edit), c.notes) << c.what;
	// What each engine does, in the words of its outcome.
	std::vector<check_note> notes;
	model_notes(
	    {}, [](mdl_header *h) { h->vertex_count = 65537; }, &notes);
	ASSERT_EQ(notes.size(), 1u);
	EXPECT_EQ(notes[0].text,
	    "65,537 vertices: GLQuake quits (its limit is 1,024); QuakeSpasm, uHexen2, WinQuake and "
	    "Hexen II quit (2,000); ironwail and vkQuake quit (32,767); QuakeSpasm-Spiked drops the "
	    "model (65,536); DarkPlaces ends the map (65,535); the others load it; 1,024 vertices "
	    "at the most load everywhere");
	model_notes(
	    {}, [](mdl_header *h) { h->frame_count = 65536; }, &notes);
	ASSERT_EQ(notes.size(), 1u);
	EXPECT_EQ(notes[0].text,
	    "65,536 frames: DarkPlaces ends the map (its limit is 65,535); the others load it; "
	    "65,535 frames at the most load everywhere");
	EXPECT_EQ(notes[0].refusing, set_of(engine::DARKPLACES));
}

TEST(LoadNotes, WhatGlowsIsWhatTheNotesSay)
{
	// The fullbright colours, 224 to 254, and index 255 after them.
	std::vector<int> colours, with_255;
	for (int index = GLOW_FIRST; index < 255; index++)
		colours.push_back(index);
	with_255 = colours;
	with_255.push_back(255);
	const struct {
		engine e;
		game g;
		bool has_glow;
		std::vector<int> glowing;
	} cases[] = {
		{ engine::QUAKESPASM, game::QUAKE, false, with_255 },
		{ engine::WINQUAKE, game::QUAKE, true, with_255 },
		{ engine::FTE, game::QUAKE, true, colours },  // 255 is lit there
		{ engine::DARKPLACES, game::QUAKE, true, with_255 },
		{ engine::DARKPLACES, game::QUAKE, false, colours },  // 255 alone makes no glow
		{ engine::GLQUAKE, game::QUAKE, true, {} },
		{ engine::UHEXEN2, game::QUAKE, true, {} },
		{ engine::QUAKESPASM, game::HEXEN2, true, {} },  // Hexen II's palette: not read
	};
	for (const auto &c : cases)
		EXPECT_EQ(glowing_indices(c.e, c.g, c.has_glow), c.glowing)
		    << engine_name(c.e) << (c.has_glow ? " with" : " without") << " glow";
}

// An unsigned term replaces the current flags and a signed one sets or clears bits, in the order
// written. "-rotate,+tracer" on 0x89 clears 8, leaving 0x81, then sets 0x10, giving 0x91 or 145.
// "rotate,+holey" on 0xFF starts afresh from 8 and adds 0x4000, giving 16392. Only one sign is
// taken off a term, so "++rotate" looks for an effect called "+rotate".
TEST(ParseChange, EveryFormOfTerm)
{
	const struct {
		std::string expression;
		uint32_t current;
		std::string expected;
	} cases[] = {
		{ "rotate", 0x4001, "8" },  // unsigned: the new value
		{ "+holey", 0x0009, "16393" },  // signed: changes the current one
		{ "-rotate,+tracer", 0x0089, "145" },
		{ "136", 1, "136" },
		{ "0", 0xFFFFFFFF, "0" },
		{ "0x4008", 0, "16392" },
		{ "0XfF", 0, "255" },
		{ "4294967295", 0, "4294967295" },
		{ "bit0", 0, "1" },
		{ "bit31", 0, "2147483648" },
		{ "BIT14", 0, "16384" },
		{ "rotate,tracer3", 0xFFFF, "136" },  // unsigned terms join
		{ "rotate,+holey", 0xFF, "16392" },  // the signed ones change that value
		{ "+rotate,-rotate", 0, "0" },  // in turn
		{ "-rotate,+rotate", 0, "8" },
		{ " rotate , +holey ", 0, "16392" },  // blanks around terms
		{ "-0xFFFFFFFF", 0x1234, "0" },
		{ "", 0, "error: an empty term" },
		{ "rotate,", 0, "error: an empty term" },
		{ ",rotate", 0, "error: an empty term" },
		{ "+", 0, "error: an empty term" },
		{ "++rotate", 0, "error: unknown effect '+rotate' for Quake" },
		{ "spin", 0, "error: unknown effect 'spin' for Quake" },
		{ "ice", 0,
		    "error: unknown effect 'ice' for Quake (a Hexen II effect: give --game hexen2)" },
		{ "4294967296", 0, "error: '4294967296' is not a number of 32 bits" },
		{ "0x100000000", 0, "error: '0x100000000' is not a number of 32 bits" },
		{ "0x", 0, "error: '0x' is not a number of 32 bits" },
		{ "12abc", 0, "error: '12abc' is not a number of 32 bits" },
		{ "-8", 9, "1" },
		{ "bit32", 0, "error: unknown effect 'bit32' for Quake" },
		{ "bit07", 0, "error: unknown effect 'bit07' for Quake" },
		{ "bit", 0, "error: unknown effect 'bit' for Quake" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(changed(c.expression, c.current), c.expected)
		    << '"' << c.expression << '"';
	// The rows above use the default game, Quake. In Hexen II ice is bit 9 and holey bit 14: 512 +
	// 16384 is 16896.
	EXPECT_EQ(changed("ice,+holey", 0, game::HEXEN2), "16896");
}

// The options the arguments give, or the usage error.
std::string parsed(std::vector<std::string> args)
{
	// The program's name goes in before any pointer is taken, since an insertion may move the
	// strings that argv points into. The vector is a copy of the caller's, so the parser gets
	// writable text that lives until the return.
	args.insert(args.begin(), "tevrin-flags");
	std::vector<char *> argv;
	for (auto &arg : args)
		argv.push_back(arg.data());
	// Fresh options for each call let the defaults show: "quake" appears in rows that give no
	// --game.
	flags_options o;
	std::string error;
	if (!parse_options(static_cast<int>(argv.size()), argv.data(), &o, &error))
		return "error: " + error;
	// The parts are written in a fixed order whatever the order of the arguments, so a row
	// compares what was understood and not how it was typed.
	std::string text = std::string(game_key(o.settings.names)) + (o.json ? " json" : "") +
	    (o.settings.recursive ? " r" : "") + (o.set ? " set=" + o.expression : "") +
	    (o.help ? " help" : "") + (o.version ? " version" : "");
	for (const auto &file : o.files)
		text += " [" + file + "]";
	return text;
}

TEST(WordWrites, EachWordAChangeWritesOrWhyNot)
{
	const std::string bytes = studio_model(0x8, { { "a", 0x40 }, { "b", 0x80000000 } });
	mdl_header header;
	ASSERT_EQ(read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()),
		      bytes.size(), &header),
	    header_problem::NONE);
	std::vector<studio_texture> textures(2);
	textures[0] = { "a", 0x40, 4, 4, 0, 244 };
	textures[1] = { "b", 0x80000000, 4, 4, 0, 324 };
	// Each case: --set's expression, whether it changes textures, the words
	// written ("offset=value"), or the refusal.
	const struct {
		std::string expression;
		bool textures;
		std::string written;
	} cases[] = {
		{ "+tracer", false, "136=24" },
		{ "rotate", false, "" },  // the value stays: nothing is written
		{ "+bit30", false,
		    "refused: --set would set bit 30: Xash3D then reads bone information that the "
		    "model does not hold; it is left as it is" },
		{ "0x80000000", false,
		    "refused: --set would set bit 31: Xash3D then reads bone weights that the model "
		    "does not hold; it is left as it is" },
		{ "+holey", false, "refused: --set: unknown effect 'holey' for a Half-Life model" },
		{ "+additive", true, "308=96 388=2147483680" },
		{ "-masked", true, "308=0" },
		// Bit 31 of texture b was set already: it may stay, not spread.
		{ "+nomips", true, "308=72 388=2147483656" },
		{ "+bit31", true,
		    "refused: texture a: --set would set bit 31: Xash3D then reads its texture "
		    "coordinates as half floats, which they are not; it is left as it is" },
		// Bits that Xash3D reads nothing more for may be set.
		{ "+bit16", true, "308=65600 388=2147549184" },
		{ "+bit29", false, "136=536870920" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expression);
		set_change change;
		std::string error, refusal;
		ASSERT_TRUE(
		    read_set_change(c.expression, game::QUAKE, c.textures, &change, &error));
		std::vector<word_write> writes;
		std::string written;
		if (!plan_word_writes(change, header, textures, &writes, &refusal))
			written = "refused: " + refusal;
		for (const word_write &w : writes)
			written += (written.empty() ? "" : " ") + std::to_string(w.offset) + "=" +
			    std::to_string(w.value);
		EXPECT_EQ(written, c.written);
	}
	// Textures asked of a Quake model.
	const std::string quake = model("IDPO", 6, 0);
	ASSERT_EQ(read_mdl_header(reinterpret_cast<const unsigned char *>(quake.data()),
		      quake.size(), &header),
	    header_problem::NONE);
	set_change change;
	std::string error, refusal;
	ASSERT_TRUE(read_set_change("+masked", game::QUAKE, true, &change, &error));
	std::vector<word_write> writes;
	EXPECT_FALSE(plan_word_writes(change, header, {}, &writes, &refusal));
	// An expression no word takes is a usage error; one only Quake's or only
	// Half-Life's takes is refused where the other is met.
	EXPECT_FALSE(read_set_change("+masked", game::QUAKE, false, &change, &error));
	EXPECT_TRUE(read_set_change("+holey", game::QUAKE, false, &change, &error));
	EXPECT_NE(change.studio_error, "");
	EXPECT_TRUE(read_set_change("+hitboxcollisions", game::QUAKE, false, &change, &error));
	EXPECT_NE(change.quake_error, "");
}

// A long option that needs a value takes the next word even when it starts with a dash, a
// beginning stands for the one option it fits, and short options may share a dash. After "--"
// every word is a file, and a lone "-" is a file too. The rows with errors expect the option's own
// message even where no file is given.
TEST(ParseOptions, GnuConventions)
{
	const std::pair<std::vector<std::string>, std::string> cases[] = {
		{ { "a.mdl" }, "quake [a.mdl]" },
		{ { "--game", "hexen2", "--json", "-r", "a", "b" }, "hexen2 json r [a] [b]" },
		{ { "a", "--json", "b", "--game=hexen2" }, "hexen2 json [a] [b]" },  // in any order
		{ { "--set", "-rotate", "a.mdl" },
		    "quake set=-rotate [a.mdl]" },  // a value may start with -
		{ { "--set=+holey,rotate", "a.mdl" }, "quake set=+holey,rotate [a.mdl]" },
		{ { "--js", "--rec", "--ga", "quake", "a" }, "quake json r [a]" },  // beginnings
		{ { "--recursive", "-rr", "a" }, "quake r [a]" },
		{ { "--", "--json", "-r" }, "quake [--json] [-r]" },
		{ { "-", "a" }, "quake [-] [a]" },
		{ { "--help" }, "quake help" },
		{ { "--version" }, "quake version" },
		{ { "--jsonx" }, "error: unrecognized option '--jsonx'" },
		{ { "--game=doom", "a" }, "error: invalid game 'doom': quake or hexen2" },
		{ { "--game" }, "error: option '--game' requires an argument" },
		{ { "--set" }, "error: option '--set' requires an argument" },
		{ { "--json=yes" }, "error: option '--json' doesn't allow an argument" },
		{ { "-x" }, "error: invalid option -- 'x'" },
		{ { "-rx" }, "error: invalid option -- 'x'" },
		{ { "--set", "a", "--set", "b" }, "error: option '--set' may be given once" },
	};
	for (const auto &[args, expected] : cases)
		EXPECT_EQ(parsed(args), expected);
}

TEST(OwnWindow, OnlyAConsoleOfItsOwnOnEveryStreamWaits)
{
	struct wait_case {
		console_facts facts;
		bool waits;
		const char *what;
	};
	const wait_case cases[] = {
		{ { 1, true, true, true }, true, "Explorer's console, made for the program alone" },
		{ { 2, true, true, true }, false,
		    "a console shared with the cmd it was started from" },
		{ { 3, true, true, true }, false, "a console shared with a script and its cmd" },
		{ { 0, false, false, false }, false,
		    "no console: POSIX, or a program without one" },
		{ { 1, false, true, true }, false, "its own console, standard input redirected" },
		{ { 1, true, false, true }, false,
		    "its own console, standard output a pipe or file" },
		{ { 1, true, true, false }, false, "its own console, standard error redirected" },
		{ { 2, false, false, false }, false, "a shared console, every stream redirected" },
	};
	for (const wait_case &c : cases)
		EXPECT_EQ(in_window_of_its_own(c.facts), c.waits) << c.what;
}

TEST(OwnWindow, DroppedFilesAreFullPathsAndNoOption)
{
	const std::pair<std::vector<std::string>, bool> cases[] = {
		{ {}, false },  // a double click
		{ { "C:\\Quake\\id1\\pak0.pak" }, true },
		{ { "C:\\Quake\\my mod", "C:\\Quake\\\xD1\x80\xD1\x8E\xD0\xBA.mdl" }, true },
		{ { "--help" }, false },
		{ { "C:\\a.mdl", "--json" }, false },  // a shortcut's own options stand
		{ { "-r", "C:\\mod" }, false },
	};
	for (const auto &[args, dropped] : cases) {
		std::vector<std::string> kept = args;
		std::vector<char *> argv = { const_cast<char *>("tevrin-flags.exe") };
		for (std::string &arg : kept)
			argv.push_back(arg.data());
		argv.push_back(nullptr);
		EXPECT_EQ(dropped_files(static_cast<int>(argv.size() - 1), argv.data()), dropped)
		    << testing::PrintToString(args);
	}
}

TEST(NoteLines, WrappedAtSpacesShortOfTheWindowsLastColumn)
{
	const std::string text =
	    "the model is drawn glowing in the dark by QuakeSpasm, "
	    "ironwail and vkQuake";
	// No window known, or one wide enough: the note on one line.
	EXPECT_EQ(note_lines("fullbright", text, 0),
	    std::vector<std::string>{ "    fullbright  " + text });
	EXPECT_EQ(note_lines("fullbright", text, 200),
	    std::vector<std::string>{ "    fullbright  " + text });
	// 44 columns: no line reaches the 44th, and each after the first starts
	// where the text does.
	EXPECT_EQ(note_lines("fullbright", text, 44),
	    (std::vector<std::string>{
		"    fullbright  the model is drawn glowing",
		"                in the dark by QuakeSpasm,",
		"                ironwail and vkQuake",
	    }));
	// Too narrow for that indent: 8 columns.
	EXPECT_EQ(note_lines("format-unsupported", "a b c d e f g h i j k l", 30),
	    (std::vector<std::string>{ "    format-unsupported  a b c",
		"        d e f g h i j k l" }));
	// A word wider than the room stays whole; a character takes the columns
	// a terminal gives it (表 2, not its 3 bytes).
	EXPECT_EQ(note_lines("x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b", 30),
	    (std::vector<std::string>{ "    x  aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
		"        b" }));
	EXPECT_EQ(note_lines("x",
		      "\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8 "
		      "\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8 end",
		      26),
	    (std::vector<std::string>{ "    x  \xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8 "
				       "\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8",
		"        end" }));
}

TEST(RowLines, TabsForScriptsColumnsForATerminalAndJson)
{
	model_row row;
	row.file = "pak0.pak";
	row.member = "progs/player.mdl";
	row.in_archive = true;
	// Five bytes, to copy the ending zero with the four letters: the format is read as a C string.
	memcpy(row.header.format, "IDPO", 5);
	row.header.version = 6;
	row.header.flags = 16392;
	row.names = game::QUAKE;
	EXPECT_EQ(text_line(row, 0), "pak0.pak:progs/player.mdl\t0x00004008\trotate,holey");
	// The name is 25 columns wide. It is padded to the 30 asked for, and two blanks part the
	// columns, so seven blanks stand before the flags. A width of 0, as above, means tabs and no
	// padding.
	EXPECT_EQ(text_line(row, 30), "pak0.pak:progs/player.mdl       0x00004008  rotate,holey");
	EXPECT_EQ(json_line(row),
	    "{\"file\":\"pak0.pak\",\"member\":\"progs/player.mdl\",\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":16392,\"effects\":[\"rotate\",\"holey\"]}");
	// The member's name is left in the row on purpose of the check: in_archive alone decides that
	// the text drops it and JSON writes null.
	row.in_archive = false;
	row.file = "a\nb.mdl";
	row.header.flags = 0;
	// In a line of a pipe, a line break in a name is written \n.
	EXPECT_EQ(text_line(row, 0), "a\\nb.mdl\t0x00000000\t-");
	EXPECT_EQ(text_line(row, 8), "a?b.mdl   0x00000000  -");  // no control byte on a terminal
	EXPECT_EQ(json_line(row),
	    "{\"file\":\"a\\nb.mdl\",\"member\":null,\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":0,\"effects\":[]}");
}

// Widths are counted in terminal cells: a wide character takes two, a combining mark none. The
// name with one wide character is 2 + 4 = 6 columns, though it has seven bytes. Bytes that are not
// UTF-8 fall back to one column each.
TEST(Columns, AsATerminalShowsTheName)
{
	const std::pair<std::string, std::size_t> cases[] = {
		{ "player.mdl", 10 },
		{ "caf\xC3\xA9.mdl", 8 },  // é: one character of two bytes
		{ "caf\x65\xCC\x81.mdl", 8 },  // e and a combining acute accent
		{ "\xE8\xA1\xA8.mdl", 6 },  // 表: wide
		{ "\xEF\xBD\x90\xEF\xBD\x8C.mdl", 8 },  // ｐｌ: fullwidth
		{ "\xF0\x9F\x98\x80.mdl", 6 },  // an emoji, outside the BMP
		{ "\xD1\x80\xD1\x8E\xD0\xBA.mdl", 7 },  // рюк
		{ "caf\xE9.mdl", 8 },  // not UTF-8: one column a byte
		{ "", 0 },
	};
	for (const auto &[name, columns] : cases)
		EXPECT_EQ(columns_of(name), columns) << testing::PrintToString(name);
}

}  // namespace
