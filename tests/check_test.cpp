// tevrin-flags --check and --explain: what each engine will do with a
// model's flags and skins, for the formats that carry the field, and the
// two .mdl files that do not.
#include "run_tevrin.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::string QUAKESPASM_FAMILY = "quakespasm,ironwail,vkquake,qss";
const std::string ALL = QUAKESPASM_FAMILY +
    ",darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2";
// The engines that make no skin see-through.
const std::string NO_HOLEY = "darkplaces,quakeforge,glquake,winquake";

// An image of `size` bytes of index 7, with `index` at one pixel when it
// is 0 or 255.
std::string image(std::size_t size, int index = -1)
{
	std::string bytes(size, '\x07');
	if (index >= 0)
		bytes[size / 2] = static_cast<char>(index);
	return bytes;
}

// A model whose skins are as skinned_model makes them, with a sound shape
// after them, which no check of the engines finds at fault.
std::string checked_model(const std::string &identifier, uint32_t version, uint32_t flags,
    int32_t width, int32_t height, const std::vector<test_skin> &skins,
    std::size_t header_size = 84, int32_t skin_count = -1)
{
	return with_shape(skinned_model(identifier, version, flags, width, height, skins,
	    header_size, skin_count));
}

// A line of a note as a pipe gets it.
std::string note(const std::string &name, const std::string &code, const std::string &engines,
    const std::string &text)
{
	return name + "\t" + code + "\t" + engines + "\t" + text + "\n";
}

const std::string NO_SEE_THROUGH =
    "holey is set, and DarkPlaces, QuakeForge, GLQuake and "
    "WinQuake show no see-through skin";

// The note of a Quake model's skin 0 that has `count` pixels of the
// fullbright colours.
std::string glow(const std::string &name, const std::string &count)
{
	return note(name, "fullbright", ALL,
	    count +
		" pixels of fullbright colours (224 to 254) in skin 0: QuakeSpasm, ironwail, "
		"vkQuake, QuakeSpasm-Spiked, DarkPlaces, FTE, QuakeForge and WinQuake draw them "
		"glowing in the dark; GLQuake draws them lit; uHexen2 and Hexen II draw them lit "
		"in their GL renderers");
}

std::string no_255(const std::string &images, const std::string &verb = "has")
{
	return "holey is set and " + images + " " + verb +
	    " no pixel of index 255: QuakeSpasm, ironwail, vkQuake, QuakeSpasm-Spiked and FTE draw "
	    "it opaque; give the see-through pixels index 255";
}

class Check : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		program = tevrin_flags_path();
	}
};

TEST_F(Check, HoleyNeedsTheIndexEachEngineMakesSeeThrough)
{
	// The shipped player has no pixel of index 255 in its skin; the
	// missile has four.
	copy_model("player.mdl", "player.mdl");
	copy_model("missile.mdl", "missile.mdl");
	check({ { "--set", "+holey", "player.mdl", "missile.mdl" },
	    "player.mdl\t0x00004000\tholey\nmissile.mdl\t0x00004001\trocket,holey\n", 0 });
	check({ { "--check", "player.mdl", "missile.mdl" },
	    "player.mdl\t0x00004000\tholey\n" +
		note("player.mdl", "holey-ignored", NO_HOLEY, NO_SEE_THROUGH) +
		note("player.mdl", "holey-no-255", QUAKESPASM_FAMILY + ",fte", no_255("skin 0")) +
		glow("player.mdl", "3,283") + "missile.mdl\t0x00004001\trocket,holey\n" +
		note("missile.mdl", "holey-ignored", NO_HOLEY, NO_SEE_THROUGH) +
		glow("missile.mdl", "1,770"),
	    0 });
	// Give one pixel of the player's skin index 255, and it is seen through.
	std::string player = read("player.mdl");
	player[88 + 1000] = '\xFF';
	write("player.mdl", player);
	check({ { "--check", "player.mdl" },
	    "player.mdl\t0x00004000\tholey\n" +
		note("player.mdl", "holey-ignored", NO_HOLEY, NO_SEE_THROUGH) +
		glow("player.mdl", "3,283"),
	    0 });
}

TEST_F(Check, TheImagesOfASkinGroupAreNamed)
{
	write("g.mdl",
	    checked_model("IDPO", 6, 0x4000, 4, 4,
		{ { { image(16, 255) } }, { { image(16, 255), image(16), image(16) }, true } }));
	check({ { "--check", "--engine", "quakespasm", "g.mdl" },
	    "g.mdl\t0x00004000\tholey\n" +
		note("g.mdl", "holey-no-255", QUAKESPASM_FAMILY + ",fte",
		    no_255("skin 1 image 1 and skin 1 image 2", "have")),
	    0 });
}

TEST_F(Check, EveryFormatByTheEnginesThatLoadIt)
{
	// QuakeForge's MD16 is loaded by QuakeForge, QuakeSpasm-Spiked and FTE
	// alone; Hexen II's RAPO by Hexen II, uHexen2 and FTE, which reads it as
	// Hexen II, whose holey makes index 0 see-through. The others quit or
	// drop the model, and the note says which.
	write("md16.mdl", checked_model("MD16", 6, 0x4200, 4, 1, { { { image(4) } } }));
	write("rapo.mdl", checked_model("RAPO", 50, 0x4000, 4, 1, { { { image(4, 255) } } }, 88));
	check({ { "--check", "md16.mdl", "rapo.mdl" },
	    "md16.mdl\t0x00004200\tbit9,holey\n" +
		note("md16.mdl", "holey-ignored", "quakeforge",
		    "holey is set, and QuakeForge shows no see-through skin") +
		note("md16.mdl", "holey-no-255", "qss,fte",
		    "holey is set and skin 0 has no pixel of index 255: QuakeSpasm-Spiked and FTE draw "
		    "it opaque; give the see-through pixels index 255") +
		note("md16.mdl", "dropped-bits", "qss",
		    "bit 9 is dropped by QuakeSpasm-Spiked when the model loads") +
		note("md16.mdl", "meaning-differs", "fte,quakeforge",
		    "bit 9 means ice in FTE, and nothing in QuakeForge") +
		note("md16.mdl", "format-unsupported",
		    "quakespasm,ironwail,vkquake,darkplaces,uhexen2,glquake,winquake,hexen2",
		    "a model of 16-bit vertices (MD16): QuakeSpasm, ironwail, vkQuake, uHexen2, "
		    "GLQuake, WinQuake and Hexen II quit; DarkPlaces drops the model; "
		    "QuakeSpasm-Spiked, FTE and QuakeForge load it") +
		"rapo.mdl\t0x00004000\tholey\n" +
		note("rapo.mdl", "holey-no-0", "fte",
		    "holey is set and skin 0 has no pixel of index 0: FTE draws it opaque in Hexen II") +
		note("rapo.mdl", "format-unsupported",
		    "quakespasm,ironwail,vkquake,qss,darkplaces,glquake,winquake",
		    "a model of Hexen II's mission pack (RAPO): QuakeSpasm, ironwail, vkQuake, "
		    "GLQuake and WinQuake quit; QuakeSpasm-Spiked and DarkPlaces drop the model; "
		    "FTE, uHexen2 and Hexen II load it"),
	    0 });
	// An MD16 model changes as an IDPO one does; its format is as read.
	check({ { "--json", "--set", "rotate", "md16.mdl" },
	    "{\"file\":\"md16.mdl\",\"member\":null,\"format\":\"MD16\",\"version\":6,\"flags\":8,"
	    "\"effects\":[\"rotate\"]}\n",
	    0 });
	// QTest's models and Half-Life's sequence files have no flags field:
	// never reported, never written, in a file or a member. A sequence file
	// named is told; one found in an archive is passed over, as its model
	// is reported.
	const std::string qtest = model("IDPO", 3, 8, 300), sequence = model("IDSQ", 10, 8, 300);
	write("qtest.mdl", qtest);
	write("hl01.mdl", sequence);
	write("pak0.pak", pak({ { "progs/q.mdl", qtest }, { "progs/h01.mdl", sequence } }));
	for (const std::vector<std::string> &args :
	    std::vector<std::vector<std::string>>{ { "qtest.mdl", "hl01.mdl", "pak0.pak" },
		{ "--set", "+holey", "qtest.mdl", "hl01.mdl" } }) {
		SCOPED_TRACE(shown(args));
		Outcome o = run(args);
		EXPECT_EQ(o.out, "");
		EXPECT_EQ(o.status, 1);
		EXPECT_NE(o.err.find("tevrin-flags: qtest.mdl: QTest model: no flags field\n"),
		    std::string::npos)
		    << o.err;
		EXPECT_NE(o.err.find(
			      "tevrin-flags: hl01.mdl: Half-Life sequence file: no flags field\n"),
		    std::string::npos);
	}
	EXPECT_EQ(read("qtest.mdl"), qtest);
	EXPECT_EQ(read("hl01.mdl"), sequence);
	Outcome o = run({ "pak0.pak" });
	EXPECT_EQ(o.err, "tevrin-flags: pak0.pak:progs/q.mdl: QTest model: no flags field\n");
}

TEST_F(Check, SeveralTrailsEachEngineDrawsOne)
{
	write("a.mdl", checked_model("IDPO", 6, 0x05, 4, 1, { { { image(4) } } }));  // rocket, gib
	write("b.mdl",
	    checked_model("IDPO", 6, 0x30, 4, 1, { { { image(4) } } }));  // tracer, zomgib
	check({ { "--check", "a.mdl", "b.mdl" },
	    "a.mdl\t0x00000005\trocket,gib\n" +
		note("a.mdl", "several-trails", ALL,
		    "several trails are set (rocket, gib) and one is drawn: QuakeSpasm, ironwail, vkQuake, "
		    "QuakeSpasm-Spiked, DarkPlaces, uHexen2, GLQuake, WinQuake and Hexen II draw gib; "
		    "FTE and QuakeForge draw rocket") +
		"b.mdl\t0x00000030\ttracer,zomgib\n" +
		note("b.mdl", "several-trails", ALL,
		    "several trails are set (tracer, zomgib) and one is drawn: QuakeSpasm, ironwail, "
		    "vkQuake, QuakeSpasm-Spiked, DarkPlaces, uHexen2, QuakeForge, GLQuake, WinQuake and "
		    "Hexen II draw zomgib; FTE draws tracer"),
	    0 });
}

TEST_F(Check, BitsThatMeanOtherThingsOrNothing)
{
	// Bit 12: DarkPlaces' noshadow, Hexen II's transparent, QuakeForge's
	// glow trail; bit 26 no engine reads.
	write("m.mdl", checked_model("IDPO", 6, 0x04001000, 4, 1, { { { image(4) } } }));
	check({ { "--check", "m.mdl" },
	    "m.mdl\t0x04001000\tbit12,bit26\n" +
		note("m.mdl", "dropped-bits", QUAKESPASM_FAMILY,
		    "bits 12 and 26 are dropped by QuakeSpasm, ironwail, vkQuake and QuakeSpasm-Spiked "
		    "when the model loads") +
		note("m.mdl", "meaning-differs",
		    "darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2",
		    "bit 12 means noshadow in DarkPlaces, transparent in FTE, uHexen2 and Hexen II and "
		    "glow trail in QuakeForge, and nothing in GLQuake and WinQuake") +
		note("m.mdl", "unread-bits", ALL, "bit 26 is read by no engine"),
	    0 });
	// --engine keeps the notes of that engine alone.
	check({ { "--check", "--engine", "darkplaces", "m.mdl" },
	    "m.mdl\t0x04001000\tbit12,bit26\n" +
		note("m.mdl", "meaning-differs",
		    "darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2",
		    "bit 12 means noshadow in DarkPlaces, transparent in FTE, uHexen2 and Hexen II and "
		    "glow trail in QuakeForge, and nothing in GLQuake and WinQuake") +
		note("m.mdl", "unread-bits", ALL, "bit 26 is read by no engine"),
	    0 });
}

// Bits 8 to 23, one at a time, on each format that carries the field and
// with each game, against what the engines' facts say, written here on
// their own: which engines load the format (IDPO every one; MD16
// QuakeForge, QuakeSpasm-Spiked and FTE; RAPO uHexen2 and FTE), which drop
// the bit when the model loads (the QuakeSpasm family), and what each that
// keeps it does with it (DarkPlaces' own effects, nothing for 18 and 19;
// Hexen II's in FTE, nothing for 10 and 16, and in uHexen2; QuakeForge's
// glow trail for 12, nothing else).
TEST_F(Check, EachBitFrom8To23OnEachFormatAndGame)
{
	const std::string IDPO_MEANS = "darkplaces,fte,uhexen2,quakeforge";
	const std::map<int, std::string> idpo = {
		{ 8,
		    "bit 8 means nogunbob in DarkPlaces and fireball in FTE, uHexen2 and Hexen II, and nothing in "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 9,
		    "bit 9 means fullbright in DarkPlaces and ice in FTE, uHexen2 and Hexen II, and nothing in "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 10,
		    "bit 10 means flame in DarkPlaces and mip_map in uHexen2 and Hexen II, and nothing in FTE, "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 11,
		    "bit 11 means stardust in DarkPlaces and spit in FTE, uHexen2 and Hexen II, and nothing in "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 12,
		    "bit 12 means noshadow in DarkPlaces, transparent in FTE, uHexen2 and Hexen II and glow "
		    "trail in QuakeForge, and nothing in GLQuake and WinQuake" },
		{ 13,
		    "bit 13 means nodepthtest in DarkPlaces and spell in FTE, uHexen2 and Hexen II, and "
		    "nothing in QuakeForge, GLQuake and WinQuake" },
		{ 15,
		    "bit 15 means doublesided in DarkPlaces and special_trans in FTE, uHexen2 and Hexen II, and "
		    "nothing in QuakeForge, GLQuake and WinQuake" },
		{ 16,
		    "bit 16 means noselfshadow in DarkPlaces and face_view in uHexen2 and Hexen II, and nothing in "
		    "FTE, QuakeForge, GLQuake and WinQuake" },
		{ 17,
		    "bit 17 means dynamicmodellight in DarkPlaces and vorp_missile in FTE, "
		    "uHexen2 and Hexen II, and nothing in QuakeForge, GLQuake and WinQuake" },
		{ 18,
		    "bit 18 means set_staff in FTE, uHexen2 and Hexen II, and nothing in DarkPlaces, "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 19,
		    "bit 19 means magicmissile in FTE, uHexen2 and Hexen II, and nothing in DarkPlaces, "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 20,
		    "bit 20 means restartanim in DarkPlaces and boneshard in FTE, uHexen2 and Hexen II, and "
		    "nothing in QuakeForge, GLQuake and WinQuake" },
		{ 21,
		    "bit 21 means teleport in DarkPlaces and scarab in FTE, uHexen2 and Hexen II, and nothing in "
		    "QuakeForge, GLQuake and WinQuake" },
		{ 22,
		    "bit 22 means lowprecision in DarkPlaces and acidball in FTE, uHexen2 and Hexen II, and "
		    "nothing in QuakeForge, GLQuake and WinQuake" },
		{ 23,
		    "bit 23 means nomodelflags in DarkPlaces and bloodshot in FTE, uHexen2 and Hexen II, and "
		    "nothing in QuakeForge, GLQuake and WinQuake" },
	};
	const std::map<int, std::string> md16 = {
		{ 8, "bit 8 means fireball in FTE, and nothing in QuakeForge" },
		{ 9, "bit 9 means ice in FTE, and nothing in QuakeForge" },
		{ 11, "bit 11 means spit in FTE, and nothing in QuakeForge" },
		{ 12, "bit 12 means transparent in FTE and glow trail in QuakeForge" },
		{ 13, "bit 13 means spell in FTE, and nothing in QuakeForge" },
		{ 15, "bit 15 means special_trans in FTE, and nothing in QuakeForge" },
		{ 17, "bit 17 means vorp_missile in FTE, and nothing in QuakeForge" },
		{ 18, "bit 18 means set_staff in FTE, and nothing in QuakeForge" },
		{ 19, "bit 19 means magicmissile in FTE, and nothing in QuakeForge" },
		{ 20, "bit 20 means boneshard in FTE, and nothing in QuakeForge" },
		{ 21, "bit 21 means scarab in FTE, and nothing in QuakeForge" },
		{ 22, "bit 22 means acidball in FTE, and nothing in QuakeForge" },
		{ 23, "bit 23 means bloodshot in FTE, and nothing in QuakeForge" },
	};
	const std::map<int, std::string> rapo = {
		{ 10, "bit 10 means mip_map in uHexen2 and Hexen II, and nothing in FTE" },
		{ 16, "bit 16 means face_view in uHexen2 and Hexen II, and nothing in FTE" },
	};
	// Holey (bit 14) on a skin with neither index 0 nor 255.
	const std::string ignored_by = NO_SEE_THROUGH;
	const auto no_255 = [](const std::string &engines, const std::string &verb) {
		return "holey is set and skin 0 has no pixel of index 255: " + engines + " " +
		    verb + " it opaque; give the see-through pixels index 255";
	};
	const std::string no_0 =
	    "holey is set and skin 0 has no pixel of index 0: FTE, uHexen2 and "
	    "Hexen II draw it opaque in Hexen II";
	const std::string family = "QuakeSpasm, ironwail, vkQuake and QuakeSpasm-Spiked";
	const std::string MD16_UNSUPPORTED = note("m.mdl", "format-unsupported",
	    "quakespasm,ironwail,vkquake,darkplaces,uhexen2,glquake,winquake,hexen2",
	    "a model of 16-bit vertices (MD16): QuakeSpasm, ironwail, vkQuake, uHexen2, GLQuake, "
	    "WinQuake and Hexen II quit; DarkPlaces drops the model; QuakeSpasm-Spiked, FTE and "
	    "QuakeForge load it");
	const std::string RAPO_UNSUPPORTED = note("m.mdl", "format-unsupported",
	    "quakespasm,ironwail,vkquake,qss,darkplaces,glquake,winquake",
	    "a model of Hexen II's mission pack (RAPO): QuakeSpasm, ironwail, vkQuake, GLQuake and "
	    "WinQuake quit; QuakeSpasm-Spiked and DarkPlaces drop the model; FTE, uHexen2 and "
	    "Hexen II load it");
	const struct {
		const char *format;
		uint32_t version;
		std::size_t header;
		const char *game;
		std::string holey;  // the notes of bit 14
		const char *droppers, *dropped_by;
		const std::map<int, std::string> *means;
		const char *means_engines;
		std::string unsupported = "";  // the note of the engines that load no such model
	} cases[] = {
		{ "IDPO", 6, 84, "quake",
		    note("m.mdl", "holey-ignored", NO_HOLEY, ignored_by) +
			note("m.mdl", "holey-no-255", QUAKESPASM_FAMILY + ",fte",
			    no_255("QuakeSpasm, ironwail, vkQuake, QuakeSpasm-Spiked and FTE",
				"draw")),
		    "quakespasm,ironwail,vkquake,qss",
		    "QuakeSpasm, ironwail, vkQuake and QuakeSpasm-Spiked", &idpo,
		    "darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2" },
		{ "IDPO", 6, 84, "hexen2",
		    note("m.mdl", "holey-ignored", NO_HOLEY, ignored_by) +
			note("m.mdl", "holey-no-255", QUAKESPASM_FAMILY, no_255(family, "draw")) +
			note("m.mdl", "holey-no-0", "fte,uhexen2,hexen2", no_0),
		    "quakespasm,ironwail,vkquake,qss",
		    "QuakeSpasm, ironwail, vkQuake and QuakeSpasm-Spiked", &idpo,
		    "darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2" },
		{ "MD16", 6, 84, "quake",
		    note("m.mdl", "holey-ignored", "quakeforge",
			"holey is set, and QuakeForge shows no see-through skin") +
			note("m.mdl", "holey-no-255", "qss,fte",
			    no_255("QuakeSpasm-Spiked and FTE", "draw")),
		    "qss", "QuakeSpasm-Spiked", &md16, "fte,quakeforge", MD16_UNSUPPORTED },
		{ "MD16", 6, 84, "hexen2",
		    note("m.mdl", "holey-ignored", "quakeforge",
			"holey is set, and QuakeForge shows no see-through skin") +
			note("m.mdl", "holey-no-255", "qss", no_255("QuakeSpasm-Spiked", "draws")) +
			note("m.mdl", "holey-no-0", "fte",
			    "holey is set and skin 0 has no pixel of index 0: FTE draws it opaque in "
			    "Hexen II"),
		    "qss", "QuakeSpasm-Spiked", &md16, "fte,quakeforge", MD16_UNSUPPORTED },
		// A mission-pack model is Hexen II's whatever the game asked for.
		{ "RAPO", 50, 88, "quake", note("m.mdl", "holey-no-0", "fte,uhexen2,hexen2", no_0),
		    nullptr, nullptr, &rapo, "fte,uhexen2,hexen2", RAPO_UNSUPPORTED },
		{ "RAPO", 50, 88, "hexen2", note("m.mdl", "holey-no-0", "fte,uhexen2,hexen2", no_0),
		    nullptr, nullptr, &rapo, "fte,uhexen2,hexen2", RAPO_UNSUPPORTED },
	};
	const char *const hexen2_names[] = { "fireball", "ice", "mip_map", "spit", "transparent",
		"spell", "holey", "special_trans", "face_view", "vorp_missile", "set_staff",
		"magicmissile", "boneshard", "scarab", "acidball", "bloodshot" };
	for (const auto &c : cases)
		for (int bit = 8; bit <= 23; bit++) {
			SCOPED_TRACE(std::string(c.format) + " --game " + c.game + " bit " +
			    std::to_string(bit));
			const uint32_t flags = 1u << bit;
			write("m.mdl",
			    checked_model(c.format, c.version, flags, 4, 1, { { { image(4) } } },
				c.header));
			const bool hexen2 = std::string(c.game) == "hexen2" ||
			    std::string(c.format) == "RAPO";
			const std::string name = hexen2 ? hexen2_names[bit - 8] :
			    bit == 14                   ? "holey" :
							  "bit" + std::to_string(bit);
			std::string expected = "m.mdl\t" + hex(flags) + "\t" + name + "\n";
			if (bit == 14) {
				expected += c.holey;
			} else {
				if (c.droppers != nullptr)
					expected += note("m.mdl", "dropped-bits", c.droppers,
					    "bit " + std::to_string(bit) + " is dropped by " +
						c.dropped_by + " when the model loads");
				if (const auto means = c.means->find(bit); means != c.means->end())
					expected += note("m.mdl", "meaning-differs",
					    c.means_engines, means->second);
			}
			check({ { "--check", "--game", c.game, "m.mdl" }, expected + c.unsupported,
			    0 });
		}
}

TEST_F(Check, SkinsOrShapeThatCannotBeReadLeaveTheRow)
{
	// Models whose shape would be sound, their skins at the end.
	const auto shaped_but = [](std::string skinned) {
		skinned.replace(60, 12, little_endian(3) + little_endian(1) + little_endian(1));
		return skinned;
	};
	const std::string good = shaped_but(
	    skinned_model("IDPO", 6, 0x4000, 8, 8, { { { image(64, 255) } } }));
	const std::string no_skins =
	    "no skin: QuakeSpasm, ironwail, vkQuake, QuakeSpasm-Spiked, "
	    "uHexen2, QuakeForge, GLQuake, WinQuake and Hexen II quit; FTE "
	    "drops the model; the others load it";
	const struct {
		std::string bytes, why, more;
	} cases[] = {
		{ good.substr(0, good.size() - 10), "they run past the end of the model", "" },
		{ shaped_but(skinned_model("IDPO", 6, 0x4000, 8, 8, {})), "it has none",
		    note("m.mdl", "no-skins",
			QUAKESPASM_FAMILY + ",fte,uhexen2,quakeforge,glquake,winquake,hexen2",
			no_skins) },
		{ shaped_but(skinned_model("IDPO", 6, 0x4000, -8, 8, { { { "" } } })),
		    "they have no width or no height", "" },
		{ shaped_but(skinned_model("IDPO", 6, 0x4000, 8, 8, {}, 84, 1)) + little_endian(1) +
			little_endian(0x7FFFFFFF),
		    "they run past the end of the model", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.why);
		write("m.mdl", c.bytes);
		check({ { "--check", "--engine", "ironwail", "m.mdl" },
		    "m.mdl\t0x00004000\tholey\n" +
			note("m.mdl", "skins-unreadable", ALL,
			    "its skins could not be read: " + c.why) +
			c.more,
		    0 });
	}
	// A member's skins end where the member does, whatever follows it.
	write("pak0.pak",
	    pak({ { "progs/m.mdl", good.substr(0, good.size() - 1) }, { "x", "xx" } }));
	check({ { "--check", "--engine", "fte", "pak0.pak" },
	    "pak0.pak:progs/m.mdl\t0x00004000\tholey\n" +
		note("pak0.pak:progs/m.mdl", "skins-unreadable", ALL,
		    "its skins could not be read: they run past the end of the model"),
	    0 });
	// Skins whole and the rest cut short: no limit of the shape is told,
	// and --strict fails on it.
	const std::string whole = checked_model("IDPO", 6, 8, 8, 8, { { { image(64) } } });
	write("cut.mdl", whole.substr(0, whole.size() - 20));
	check({ { "--check", "cut.mdl" },
	    "cut.mdl\t0x00000008\trotate\n" +
		note("cut.mdl", "shape-unreadable", ALL,
		    "its vertices, triangles and frames could not be read: the model ends before "
		    "they do"),
	    0 });
	EXPECT_EQ(run({ "--check", "--strict", "cut.mdl" }).status, 1);
}

TEST_F(Check, StrictMakesANoteAFailure)
{
	write("clean.mdl", checked_model("IDPO", 6, 0x08, 4, 1, { { { image(4) } } }));
	// Holey with index 255 in its skin: only DarkPlaces and QuakeForge
	// have a note.
	write("noted.mdl", checked_model("IDPO", 6, 0x4000, 4, 1, { { { image(4, 255) } } }));
	EXPECT_EQ(run({ "--check", "--strict", "clean.mdl" }).status, 0);
	Outcome o = run({ "--check", "--strict", "clean.mdl", "noted.mdl" });
	EXPECT_EQ(o.status, 1);
	EXPECT_NE(o.out.find("noted.mdl\t0x00004000\tholey\n"), std::string::npos);
	EXPECT_EQ(o.err, "");
	// Only the notes left after --engine count.
	EXPECT_EQ(run({ "--check", "--strict", "--engine", "quakespasm", "noted.mdl" }).status, 0);
	EXPECT_EQ(run({ "--check", "--strict", "--engine", "darkplaces", "noted.mdl" }).status, 1);
	for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
		 { "--strict", "clean.mdl" }, { "--engine", "fte", "clean.mdl" },
		 { "--check", "--engine", "doom", "clean.mdl" }, { "--explain", "clean.mdl" } })
		EXPECT_EQ(run(args).status, 2) << shown(args);
}

TEST_F(Check, WhatEachEngineDoesWithTheModelItself)
{
	model_counts big;
	big.vertices = 2114;
	write("big.mdl", shaped_model(big));
	const std::string said =
	    "2,114 vertices: GLQuake quits (its limit is 1,024); QuakeSpasm, "
	    "uHexen2, WinQuake and Hexen II quit (2,000); the others load it; "
	    "1,024 vertices at the most load everywhere";
	check({ { "--check", "big.mdl" },
	    "big.mdl\t0x00000000\t-\n" +
		note("big.mdl", "too-many-vertices", "quakespasm,uhexen2,glquake,winquake,hexen2",
		    said),
	    0 });
	check({ { "--check", "--json", "--engine", "winquake", "big.mdl" },
	    "{\"file\":\"big.mdl\",\"member\":null,\"format\":\"IDPO\",\"version\":6,"
	    "\"flags\":0,\"effects\":[],\"notes\":[{\"code\":\"too-many-vertices\",\"engines\":["
	    "\"quakespasm\",\"uhexen2\",\"glquake\",\"winquake\",\"hexen2\"],\"text\":\"" +
		said +
		"\",\"information\":false,\"refusing\":[\"quakespasm\",\"uhexen2\",\"glquake\","
		"\"winquake\",\"hexen2\"]}]}\n",
	    0 });
	// A renderer's own outcome, and what to do.
	model_counts odd;
	odd.width = 6;
	odd.height = 3;
	write("odd.mdl", shaped_model(odd));
	check({ { "--check", "odd.mdl" },
	    "odd.mdl\t0x00000000\t-\n" +
		note("odd.mdl", "skin-width", "uhexen2,winquake,hexen2",
		    "a skin whose width is no multiple of 4: WinQuake quits; uHexen2 and Hexen II "
		    "quit in their software renderers; the others load it; make the width a "
		    "multiple of 4") +
		note("odd.mdl", "skin-area", "uhexen2,quakeforge,glquake,hexen2",
		    "a skin whose pixels are no multiple of 4: QuakeForge and GLQuake quit; uHexen2 "
		    "and Hexen II quit in their GL renderers, for opaque skins; the others load it; "
		    "make the width a multiple of 4"),
	    0 });
	// --strict fails where a selected engine refuses the model, and not
	// where it loads it; what glows is information, never a failure.
	model_counts glowing;
	glowing.pixel = 230;
	write("glowing.mdl", shaped_model(glowing));
	for (const auto &[args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
		 { { "--check", "--strict", "big.mdl" }, 1 },
		 { { "--check", "--strict", "--engine", "glquake", "big.mdl" }, 1 },
		 { { "--check", "--strict", "--engine", "ironwail", "big.mdl" }, 0 },
		 { { "--check", "--strict", "glowing.mdl" }, 0 } })
		EXPECT_EQ(run(args).status, status) << shown(args);
	Outcome o = run({ "--check", "--engine", "ironwail", "big.mdl", "glowing.mdl" });
	EXPECT_EQ(o.out.find("too-many-vertices"), std::string::npos) << o.out;
	EXPECT_NE(o.out.find("glowing.mdl\tfullbright\t"), std::string::npos) << o.out;
}

TEST_F(Check, TheRealModelsLoadInEveryEngine)
{
	// Of the stock models, only what glows is told: no engine refuses or
	// misdraws any of them.
	std::vector<std::string> args = { "--check", "--strict" };
	for (const char *name : { "backpack.mdl", "bolt.mdl", "k_spike.mdl", "missile.mdl",
		 "player.mdl", "v_spike.mdl" }) {
		copy_model(name, name);
		args.push_back(name);
	}
	Outcome o = run(args);
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(o.err, "");
	std::istringstream lines(o.out);
	int notes = 0;
	for (std::string line; std::getline(lines, line);) {
		const std::size_t tab = line.find('\t');
		const std::string code = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
		if (code.compare(0, 2, "0x") == 0)
			continue;
		notes++;
		EXPECT_TRUE(code == "fullbright" || code == "index-255") << line;
	}
	EXPECT_EQ(notes, 5) << o.out;
}

TEST_F(Check, NotesInJsonAreJson)
{
	NEEDS("python3");
	copy_model("player.mdl", "player.mdl");
	check({ { "--set", "0x4205", "player.mdl" },
	    "player.mdl\t0x00004205\trocket,gib,bit9,holey\n", 0 });
	const std::string out = run({ "--check", "--json", "player.mdl" }).out;
	write("out.json", out);
	// Each line one object; the notes' codes and engines as the lines give.
	write("read.py",
	    "import json, sys\n"
	    "for line in open(sys.argv[1]):\n"
	    "    o = json.loads(line)\n"
	    "    for n in o['notes']:\n"
	    "        print(o['file'], n['code'], ','.join(n['engines']), len(n['text']) > 0)\n");
	Running reader = start_run({ "read.py", path("out.json") }, "", "python3");
	Outcome parsed = finish(reader);
	EXPECT_EQ(parsed.out,
	    "player.mdl holey-ignored " + NO_HOLEY +
		" True\n"
		"player.mdl holey-no-255 quakespasm,ironwail,vkquake,qss,fte True\n"
		"player.mdl dropped-bits quakespasm,ironwail,vkquake,qss True\n"
		"player.mdl several-trails " +
		ALL +
		" True\n"
		"player.mdl meaning-differs darkplaces,fte,uhexen2,quakeforge,glquake,winquake,hexen2 "
		"True\n"
		"player.mdl fullbright " +
		ALL + " True\n")
	    << parsed.err;
}

TEST_F(Check, NotesOnATerminalAreIndentedUnderTheirRow)
{
	POSIX_ONLY("a pseudo-terminal from script(1)");
	NEEDS("script");
	write("m.mdl", checked_model("IDPO", 6, 0x04000000, 4, 1, { { { image(4) } } }));
	write("longer.mdl", checked_model("IDPO", 6, 8, 0, 4, { { { "" } } }));
	Outcome o = run_after(
	    "exec script -qec \"\\\"$0\\\" --check --engine fte m.mdl longer.mdl\" "
	    "/dev/null",
	    {});
	EXPECT_EQ(o.out,
	    "m.mdl       0x04000000  bit26\r\n"
	    "    unread-bits  bit 26 is read by no engine\r\n"
	    "longer.mdl  0x00000008  rotate\r\n"
	    "    skins-unreadable  its skins could not be read: they have no width or no height\r\n");
}

// The names of the bits in each game, and what each engine does with each
// bit, as the engines' sources say, written here on their own so that a
// reviewer can hold each row against them: the QuakeSpasm family keeps bits
// 0-7 and 14 and drops the rest; DarkPlaces reads 8-23 as effects of its
// own and drops 24-31; FTE reads 8-23 as Hexen II does but for 10 and 16,
// and 31 as a green blood trail; uHexen2 reads 0-24 as Hexen II's, and
// Hexen II itself 0-23; QuakeForge reads 12 as a glow trail and has no
// holey; GLQuake and WinQuake read the low byte alone.
const char *const QUAKE_NAMES[] = { "rocket", "grenade", "gib", "rotate", "tracer", "zomgib",
	"tracer2", "tracer3" };
const char *const HEXEN2_NAMES[] = { "rocket", "grenade", "gib", "rotate", "tracer", "zomgib",
	"tracer2", "tracer3", "fireball", "ice", "mip_map", "spit", "transparent", "spell", "holey",
	"special_trans", "face_view", "vorp_missile", "set_staff", "magicmissile", "boneshard",
	"scarab", "acidball", "bloodshot", "mip_map_far" };

// A reading of the bits `first` to `last` by the engines named: a text, or
// the name each bit has in one of the games.
const char *const AS_QUAKE = "(Quake's name)";
const char *const AS_HEXEN2 = "(Hexen II's name)";
const struct {
	const char *engines;
	int first, last;
	const char *reading;
} READINGS[] = {
	{ "quakespasm ironwail vkquake qss", 0, 7, AS_QUAKE },
	{ "quakespasm ironwail vkquake qss", 8, 13, "dropped" },
	{ "quakespasm ironwail vkquake qss", 14, 14, "see-through 255" },
	{ "quakespasm ironwail vkquake qss", 15, 31, "dropped" },
	{ "darkplaces", 0, 7, AS_QUAKE },
	{ "darkplaces", 8, 8, "nogunbob" },
	{ "darkplaces", 9, 9, "fullbright" },
	{ "darkplaces", 10, 10, "flame" },
	{ "darkplaces", 11, 11, "stardust" },
	{ "darkplaces", 12, 12, "noshadow" },
	{ "darkplaces", 13, 13, "nodepthtest" },
	{ "darkplaces", 14, 14, "selectable, no see-through" },
	{ "darkplaces", 15, 15, "doublesided" },
	{ "darkplaces", 16, 16, "noselfshadow" },
	{ "darkplaces", 17, 17, "dynamicmodellight" },
	{ "darkplaces", 18, 19, "unused" },
	{ "darkplaces", 20, 20, "restartanim" },
	{ "darkplaces", 21, 21, "teleport" },
	{ "darkplaces", 22, 22, "lowprecision" },
	{ "darkplaces", 23, 23, "nomodelflags" },
	{ "darkplaces", 24, 31, "dropped" },
	{ "fte", 0, 7, AS_QUAKE },
	{ "fte", 8, 9, AS_HEXEN2 },
	{ "fte", 10, 10, "unread" },
	{ "fte", 11, 13, AS_HEXEN2 },
	{ "fte", 14, 14, "see-through 255 (0 in Hexen II)" },
	{ "fte", 15, 15, AS_HEXEN2 },
	{ "fte", 16, 16, "unread" },
	{ "fte", 17, 23, AS_HEXEN2 },
	{ "fte", 24, 30, "unread" },
	{ "fte", 31, 31, "green blood trail" },
	{ "uhexen2", 0, 13, AS_HEXEN2 },
	{ "uhexen2", 14, 14, "see-through 0 and 255" },
	{ "uhexen2", 15, 24, AS_HEXEN2 },
	{ "uhexen2", 25, 31, "unread" },
	{ "quakeforge", 0, 7, AS_QUAKE },
	{ "quakeforge", 8, 11, "unread" },
	{ "quakeforge", 12, 12, "glow trail" },
	{ "quakeforge", 13, 31, "unread" },
	{ "glquake winquake", 0, 7, AS_QUAKE },
	{ "glquake winquake", 8, 31, "unread" },
	{ "hexen2", 0, 13, AS_HEXEN2 },
	{ "hexen2", 14, 14, "see-through 0 and 255" },
	{ "hexen2", 15, 23, AS_HEXEN2 },
	{ "hexen2", 24, 31, "unread" },
};

TEST_F(Check, ExplainTellsEachEnginesReading)
{
	// What the table says of each engine and bit.
	std::map<std::pair<std::string, int>, std::string> expected;
	for (const auto &row : READINGS) {
		std::istringstream engines(row.engines);
		for (std::string engine; engines >> engine;)
			for (int bit = row.first; bit <= row.last; bit++) {
				const std::string reading = row.reading == AS_QUAKE ?
				    QUAKE_NAMES[bit] :
				    row.reading == AS_HEXEN2 ? HEXEN2_NAMES[bit] :
							       row.reading;
				EXPECT_TRUE(
				    expected.emplace(std::pair(engine, bit), reading).second)
				    << engine << " bit " << bit << " twice";
			}
	}
	ASSERT_EQ(expected.size(), 11u * 32u) << "every engine, every bit";

	Outcome o = run({ "--explain", "--json" });
	EXPECT_EQ(o.status, 0);
	std::istringstream lines(o.out);
	int bit = 0;
	std::vector<std::string> studio, formats;
	for (std::string line; std::getline(lines, line); bit++) {
		SCOPED_TRACE(line);
		// After Quake's bits, the named bits of Half-Life's two words.
		if (line.rfind("{\"word\":", 0) == 0) {
			studio.push_back(line);
			bit--;
			continue;
		}
		// Last, the formats of models.
		if (line.rfind("{\"format\":", 0) == 0) {
			formats.push_back(line);
			bit--;
			continue;
		}
		// The field after "key":, a string (or null) as it stands: of the
		// bit itself, or of its "engines" (whose names may be a game's).
		auto field = [&](const std::string &key, bool of_engine = false) {
			const std::string start = "\"" + key + "\":";
			const size_t engines = line.find("\"engines\":");
			const size_t at = of_engine ? line.find(start, engines) : line.find(start);
			if (at == std::string::npos)
				return std::string("?");
			const size_t value = at + start.size();
			if (line.compare(value, 4, "null") == 0)
				return std::string("null");
			return line.substr(value + 1, line.find('"', value + 1) - value - 1);
		};
		EXPECT_EQ(line.rfind("{\"bit\":" + std::to_string(bit) + ",", 0), 0u);
		EXPECT_EQ(field("quake"),
		    bit < 8       ? QUAKE_NAMES[bit] :
			bit == 14 ? "holey" :
				    "null");
		EXPECT_EQ(field("hexen2"), bit <= 24 ? HEXEN2_NAMES[bit] : "null");
		for (const char *engine :
		    { "quakespasm", "ironwail", "vkquake", "qss", "darkplaces", "fte", "uhexen2",
			"quakeforge", "glquake", "winquake", "hexen2" })
			EXPECT_EQ(field(engine, true), (expected[{ engine, bit }])) << engine;
	}
	EXPECT_EQ(bit, 32);
	// 11 named bits of the model's word and 4 that Xash3D alone reads; 7
	// and 7 of a texture's.
	ASSERT_EQ(studio.size(), 29u);
	EXPECT_EQ(studio[9],
	    "{\"word\":\"model\",\"bit\":9,\"name\":\"hitboxcollisions\",\"alias\":\"trace_hitbox\","
	    "\"does\":\"traces hit its hitboxes, not its box (GoldSrc's server, Xash3D)\"}");
	EXPECT_EQ(studio[14],
	    "{\"word\":\"model\",\"bit\":31,\"name\":\"bit31\",\"alias\":null,\"does\":\"Xash3D "
	    "alone blends vertices by bone weights, which a model compiled without it does not "
	    "hold\"}");
	EXPECT_EQ(studio[21].substr(0, 63),
	    "{\"word\":\"texture\",\"bit\":6,\"name\":\"masked\",\"alias\":\"transparent\"");

	// A line a format and version, where each holds the field; then each
	// format of none.
	ASSERT_EQ(formats.size(), 12u);
	EXPECT_EQ(formats[4],
	    "{\"format\":\"IDP3\",\"version\":15,\"offset\":72,\"title\":\"an MD3 model\"}");
	EXPECT_EQ(formats[6],
	    "{\"format\":\"INTERQUAKEMODEL\",\"version\":2,\"offset\":24,\"title\":\"an IQM model\"}");
	EXPECT_EQ(formats[8],
	    "{\"format\":\"DPM\",\"version\":null,\"offset\":null,\"title\":\"DarkPlaces model (DPM)\"}");

	// As a table: a line of headings, a line a bit, in columns that start
	// where their headings do; the family's line; then Half-Life's table,
	// a line a bit under its headings, and its last line.
	o = run({ "--explain" });
	std::vector<std::string> table;
	std::istringstream text(o.out);
	for (std::string line; std::getline(text, line);)
		table.push_back(line);
	ASSERT_EQ(table.size(), 34u + 3 + 29 + 1 + 3 + 11);
	EXPECT_EQ(table[36], "word     bit  name              what it does, and where");
	EXPECT_EQ(table[37].rfind("model      0  rocket            a rocket's trail", 0), 0u)
	    << table[37];
	EXPECT_EQ(table[50].rfind("model     30  bit30             Xash3D alone reads bone", 0), 0u)
	    << table[50];
	EXPECT_EQ(table[58].rfind("texture    6  masked            palette index 255", 0), 0u)
	    << table[58];
	EXPECT_EQ(table[66], "Any other bit N is named bitN.");
	// The formats, an identifier a line, those of no field last.
	EXPECT_EQ(table[70], "IDPO             6            76  a Quake model");
	EXPECT_EQ(table[75], "INTERQUAKEMODEL  1 or 2       24  an IQM model");
	EXPECT_EQ(table.back(),
	    "ACTRHEAD         any           -  Unreal model (PSK): no flags field");
	std::vector<size_t> starts;
	for (const char *heading : { "Quake", "Hexen II", "QuakeSpasm family", "DarkPlaces", "FTE",
		 "uHexen2", "QuakeForge" })
		starts.push_back(table[0].find(heading));
	for (int row = 1; row <= 32; row++)
		for (size_t start : starts) {
			ASSERT_LT(start, table[row].size()) << table[row];
			EXPECT_EQ(table[row][start - 1], ' ') << table[row];
			EXPECT_NE(table[row][start], ' ') << table[row];
		}
	EXPECT_EQ(table[15].rfind(" 14  holey    holey", 0), 0u) << table[15];
}

}  // namespace
