// tevrin-flags with Half-Life's studio models: the model's flags at 136 and
// each texture's at 64 of its record, reported and changed in files, PAKs
// and zips; the texture file of a model whose textures are apart; the
// sequence files, which have no flags; and the changes refused.
#include "run_tevrin.h"

#include <cstdio>

namespace {

// The separator of a texture's name in a line.
const std::string SEP = "\x1f";

const std::vector<test_texture> TEXTURES = {
	{ "skin.bmp", 0x40, 4, 4, 255 },
	{ "chrome_gun.bmp", 0x03, 64, 64 },
};

class Studio : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		program = tevrin_flags_path();
		write("hl.mdl", hl);
		write("ext.mdl", ext);
		write("extT.mdl", ext_textures);
	}

	// Where texture `i` of `TEXTURES` keeps its flags in `hl`.
	static std::size_t texture_flags(std::size_t i) { return 244 + 80 * i + 64; }

	const std::string hl = studio_model(0x208, TEXTURES);
	const std::string ext = studio_model(0x1, {});
	const std::string ext_textures = studio_model(0, { { "face.bmp", 0x20, 2, 2 } }, true);
};

TEST_F(Studio, TheModelsFlagsAndTheTexturesAreReported)
{
	check({ { "hl.mdl", "ext.mdl" },
	    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "ext.mdl\t0x00000001\trocket\n",
	    0 });
	// Each texture a row after its model, from the model's own table or
	// from its texture file.
	check({ { "--textures", "hl.mdl", "ext.mdl" },
	    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "hl.mdl" +
		SEP +
		"skin.bmp\t0x00000040\tmasked\n"
		"hl.mdl" +
		SEP +
		"chrome_gun.bmp\t0x00000003\tflatshade,chrome\n"
		"ext.mdl\t0x00000001\trocket\n"
		"ext.mdl" +
		SEP + "face.bmp\t0x00000020\tadditive\n",
	    0 });
	check({ { "--texture", "CHROME*", "hl.mdl" },
	    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "hl.mdl" +
		SEP + "chrome_gun.bmp\t0x00000003\tflatshade,chrome\n",
	    0 });
	// A pattern that selects no texture says so, as --member does.
	expect_outcome(run({ "--texture", "glw*", "--set", "+additive", "hl.mdl" }),
	    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n",
	    "tevrin-flags: --texture 'glw*' selects no texture of any model\n", 1);
	EXPECT_EQ(read("hl.mdl"), hl);
	check({ { "--json", "--textures", "hl.mdl", "ext.mdl" },
	    "{\"file\":\"hl.mdl\",\"member\":null,\"format\":\"IDST\",\"version\":10,\"flags\":520,"
	    "\"effects\":[\"rotate\",\"hitboxcollisions\"],\"texture_file\":null,\"textures\":["
	    "{\"name\":\"skin.bmp\",\"flags\":64,\"effects\":[\"masked\"],\"width\":4,\"height\":4},"
	    "{\"name\":\"chrome_gun.bmp\",\"flags\":3,\"effects\":[\"flatshade\",\"chrome\"],"
	    "\"width\":64,\"height\":64}]}\n"
	    "{\"file\":\"ext.mdl\",\"member\":null,\"format\":\"IDST\",\"version\":10,\"flags\":1,"
	    "\"effects\":[\"rocket\"],\"texture_file\":\"extT.mdl\",\"textures\":["
	    "{\"name\":\"face.bmp\",\"flags\":32,\"effects\":[\"additive\"],\"width\":2,"
	    "\"height\":2}]}\n",
	    0 });
	// A name that cannot forge a texture's row: its control bytes escaped
	// (Windows takes no such name).
	if (!for_windows()) {
		write(
		    "a\x1f"
		    "b.mdl",
		    hl);
		check({ { "a\x1f"
			  "b.mdl" },
		    "a\\x1fb.mdl\t0x00000208\trotate,hitboxcollisions\n", 0 });
	}
}

TEST_F(Studio, EveryBitIsNamedAsHalfLifeNamesIt)
{
	write("all.mdl", studio_model(0xFFFFFFFF, { { "t", 0xFFFFFFFF } }));
	check({ { "--textures", "all.mdl" },
	    "all.mdl\t0xffffffff\trocket,grenade,gib,rotate,tracer,zomgib,tracer2,tracer3,"
	    "noshadelight,hitboxcollisions,forceskylight,bit11,bit12,bit13,bit14,bit15,bit16,"
	    "bit17,bit18,bit19,bit20,bit21,bit22,bit23,bit24,bit25,bit26,bit27,bit28,bit29,bit30,"
	    "bit31\n"
	    "all.mdl" +
		SEP +
		"t\t0xffffffff\tflatshade,chrome,fullbright,nomips,alpha,additive,"
		"masked,bit7,bit8,bit9,bit10,bit11,bit12,bit13,bit14,bit15,bit16,bit17,bit18,bit19,"
		"bit20,bit21,bit22,bit23,bit24,bit25,bit26,bit27,bit28,bit29,bit30,bit31\n",
	    0 });
	// Xash3D's names for bits 8 to 10, and the older name of masked, are
	// taken too; a Quake name that Half-Life does not have is refused.
	check({ { "--set", "ambient_light,trace_hitbox,force_skylight", "hl.mdl" },
	    "hl.mdl\t0x00000700\tnoshadelight,hitboxcollisions,forceskylight\n", 0 });
	check({ { "--texture", "skin*", "--set", "transparent", "hl.mdl" },
	    "hl.mdl\t0x00000700\tnoshadelight,hitboxcollisions,forceskylight\n"
	    "hl.mdl" +
		SEP + "skin.bmp\t0x00000040\tmasked\n",
	    0 });
	Outcome o = run({ "--set", "+holey", "hl.mdl" });
	expect_outcome(o, "",
	    "tevrin-flags: hl.mdl: --set: unknown effect 'holey' for a Half-Life model\n", 1);
	// A texture's word named without --texture is a usage error that says
	// how.
	o = run({ "--set", "+additive", "hl.mdl" });
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err.rfind("tevrin-flags: --set: unknown effect 'additive' for Quake (the flags "
			      "of a Half-Life model's textures: give --texture PATTERN)\n",
		      0),
	    0u)
	    << o.err;
}

TEST_F(Studio, ASetChangesOnlyItsFourBytes)
{
	struct {
		std::vector<std::string> args;
		std::string file, after, out;
	} cases[] = {
		{ { "--set", "+tracer", "hl.mdl" }, "hl.mdl", with_word(hl, 136, 0x218),
		    "hl.mdl\t0x00000218\trotate,tracer,hitboxcollisions\n" },
		{ { "--texture", "skin.bmp", "--set", "-masked,+additive", "hl.mdl" }, "hl.mdl",
		    with_word(hl, texture_flags(0), 0x20),
		    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
		    "hl.mdl" +
			SEP + "skin.bmp\t0x00000020\tadditive\n" },
		{ { "--texture", "*", "--set", "+nomips", "hl.mdl" }, "hl.mdl",
		    with_word(with_word(hl, texture_flags(0), 0x48), texture_flags(1), 0x0b),
		    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
		    "hl.mdl" +
			SEP +
			"skin.bmp\t0x00000048\tnomips,masked\n"
			"hl.mdl" +
			SEP + "chrome_gun.bmp\t0x0000000b\tflatshade,chrome,nomips\n" },
		// The textures apart change in their texture file; the model's own
		// word stays in the model, and the texture file's is never shown.
		{ { "--texture", "face*", "--set", "fullbright", "ext.mdl" }, "extT.mdl",
		    with_word(ext_textures, texture_flags(0), 0x04),
		    "ext.mdl\t0x00000001\trocket\n"
		    "ext.mdl" +
			SEP + "face.bmp\t0x00000004\tfullbright\n" },
		{ { "--set", "0x10", "ext.mdl" }, "ext.mdl", with_word(ext, 136, 0x10),
		    "ext.mdl\t0x00000010\ttracer\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(shown(c.args));
		write("hl.mdl", hl);
		write("ext.mdl", ext);
		write("extT.mdl", ext_textures);
		expect_outcome(run(c.args), c.out, "", 0);
		EXPECT_EQ(read(c.file), c.after);
		const std::pair<std::string, std::string> files[] = { { "hl.mdl", hl },
			{ "ext.mdl", ext }, { "extT.mdl", ext_textures } };
		for (const auto &[name, bytes] : files) {
			if (name != c.file) {
				EXPECT_EQ(read(name), bytes) << name;
			}
		}
	}
}

TEST_F(Studio, ArchivesAreReportedAndChangedAsFilesAre)
{
	// The texture file is found in the archive's folder of its model, and
	// passed over as a member of its own.
	const std::string archive = pak({ { "models/hl.mdl", hl }, { "models/ext.mdl", ext },
	    { "models/extT.mdl", ext_textures }, { "models/hl01.mdl", sequence_file() } });
	write("pak0.pak", archive);
	check({ { "--textures", "pak0.pak" },
	    "pak0.pak:models/hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "pak0.pak:models/hl.mdl" +
		SEP +
		"skin.bmp\t0x00000040\tmasked\n"
		"pak0.pak:models/hl.mdl" +
		SEP +
		"chrome_gun.bmp\t0x00000003\tflatshade,chrome\n"
		"pak0.pak:models/ext.mdl\t0x00000001\trocket\n"
		"pak0.pak:models/ext.mdl" +
		SEP + "face.bmp\t0x00000020\tadditive\n",
	    0 });
	const std::size_t ext_at = 12 + hl.size(), textures_at = ext_at + ext.size();
	check({ { "-m", "*", "--texture", "*", "--set", "+fullbright", "pak0.pak" },
	    "pak0.pak:models/hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "pak0.pak:models/hl.mdl" +
		SEP +
		"skin.bmp\t0x00000044\tfullbright,masked\n"
		"pak0.pak:models/hl.mdl" +
		SEP +
		"chrome_gun.bmp\t0x00000007\tflatshade,chrome,fullbright\n"
		"pak0.pak:models/ext.mdl\t0x00000001\trocket\n"
		"pak0.pak:models/ext.mdl" +
		SEP + "face.bmp\t0x00000024\tfullbright,additive\n",
	    0 });
	std::string after = with_word(archive, 12 + texture_flags(0), 0x44);
	after = with_word(after, 12 + texture_flags(1), 0x07);
	after = with_word(after, textures_at + texture_flags(0), 0x24);
	EXPECT_EQ(read("pak0.pak"), after);
	check({ { "-m", "models/ext.mdl", "--set", "rotate", "pak0.pak" },
	    "pak0.pak:models/ext.mdl\t0x00000008\trotate\n", 0 });
	EXPECT_EQ(read("pak0.pak"), with_word(after, ext_at + 136, 0x08));

	// A zip: its texture file found as a member, deflated or not; a change
	// replaces the archive whole, every member but the one changed the same.
	NEEDS("python3");
	write("hl01.mdl", sequence_file());
	zip_tool({ "make", "deflated", "a.pk3", "models/hl.mdl=hl.mdl", "models/ext.mdl=ext.mdl",
	    "models/extT.mdl=extT.mdl", "models/hl01.mdl=hl01.mdl" });
	const std::string before = read("a.pk3");
	check({ { "--textures", "a.pk3" },
	    "a.pk3:models/hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "a.pk3:models/hl.mdl" +
		SEP +
		"skin.bmp\t0x00000040\tmasked\n"
		"a.pk3:models/hl.mdl" +
		SEP +
		"chrome_gun.bmp\t0x00000003\tflatshade,chrome\n"
		"a.pk3:models/ext.mdl\t0x00000001\trocket\n"
		"a.pk3:models/ext.mdl" +
		SEP + "face.bmp\t0x00000020\tadditive\n",
	    0 });
	check({ { "-m", "models/hl.mdl", "--texture", "skin*", "--set", "additive", "a.pk3" },
	    "a.pk3:models/hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "a.pk3:models/hl.mdl" +
		SEP + "skin.bmp\t0x00000020\tadditive\n",
	    0 });
	write("before.pk3", before);
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "a.pk3",
		      "models/hl.mdl@" + std::to_string(texture_flags(0)) }),
	    "same\n");
	check({ { "-m", "models/hl.mdl", "--texture", "skin*", "a.pk3" },
	    "a.pk3:models/hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "a.pk3:models/hl.mdl" +
		SEP + "skin.bmp\t0x00000020\tadditive\n",
	    0 });
	// Textures apart change in their texture file's member, which the
	// archive replaced whole keeps but for their four bytes; a change of the
	// model's own word then shows them as they are.
	write("before.pk3", read("a.pk3"));
	check({ { "-m", "models/ext.mdl", "--texture", "face*", "--set", "+masked", "a.pk3" },
	    "a.pk3:models/ext.mdl\t0x00000001\trocket\n"
	    "a.pk3:models/ext.mdl" +
		SEP + "face.bmp\t0x00000060\tadditive,masked\n",
	    0 });
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "a.pk3",
		      "models/extT.mdl@" + std::to_string(texture_flags(0)) }),
	    "same\n");
	check({ { "-m", "models/ext.mdl", "--textures", "--set", "+rotate", "a.pk3" },
	    "a.pk3:models/ext.mdl\t0x00000009\trocket,rotate\n"
	    "a.pk3:models/ext.mdl" +
		SEP + "face.bmp\t0x00000060\tadditive,masked\n",
	    0 });
}

TEST_F(Studio, WhatCannotBeChangedIsRefusedAndLeftAlone)
{
	struct {
		std::string name, bytes;
		std::vector<std::string> args;
		std::string err;
	} cases[] = {
		{ "far.mdl", with_word(hl, 184, 100000), { "--texture", "*", "--set", "+masked" },
		    "its table of 2 textures, at 100000, lies outside the file" },
		{ "far.mdl", with_word(hl, 180, 0x7fffffff), { "--textures" },
		    "its table of 2147483647 textures, at 244, lies outside the file" },
		{ "negative.mdl", with_word(hl, 180, 0xffffffff), { "--textures" },
		    "its count of textures is negative (-1)" },
		{ "short.mdl", with_word(hl, 72, 243), { "--set", "rotate" },
		    "Half-Life model whose length field (243) is less than its header of 244 bytes: "
		    "it is left alone" },
		{ "cut.mdl", hl.substr(0, 200), { "--set", "rotate" }, "too short to be a model" },
		{ "v9.mdl", with_word(hl, 4, 9), { "--set", "rotate" },
		    "not a Half-Life model of version 10: IDST of version 9" },
		{ "weights.mdl", hl, { "--set", "+bit31" },
		    "--set would set bit 31: Xash3D then reads bone weights that the model does not "
		    "hold; it is left as it is" },
		{ "info.mdl", hl, { "--set", "0x40000208" },
		    "--set would set bit 30: Xash3D then reads bone information that the model does "
		    "not hold; it is left as it is" },
		{ "uv.mdl", hl, { "--texture", "skin*", "--set", "+bit31" },
		    "texture skin.bmp: --set would set bit 31: Xash3D then reads its texture "
		    "coordinates as half floats, which they are not; it is left as it is" },
		{ "lone.mdl", ext, { "--texture", "*", "--set", "+masked" },
		    "its textures are in its texture file, loneT.mdl, which is not there" },
		{ "q.mdl", model("IDPO", 6, 0), { "--texture", "*", "--set", "+masked" },
		    "a Quake model has no textures' flags: --texture changes those of Half-Life "
		    "models" },
		{ "extT.mdl", ext_textures, { "--set", "rotate" },
		    "Half-Life texture file: its textures are reported with their model, with "
		    "--textures" },
		{ "hl01.mdl", sequence_file(), { "--set", "rotate" },
		    "Half-Life sequence file: no flags field" },
	};
	for (const auto &c : cases) {
		std::vector<std::string> args = c.args;
		args.push_back(c.name);
		SCOPED_TRACE(shown(args));
		write(c.name, c.bytes);
		expect_outcome(run(args), "", "tevrin-flags: " + c.name + ": " + c.err + "\n", 1);
		EXPECT_EQ(read(c.name), c.bytes);
	}
	// A bit that was set already may stay set, and the others change.
	write("weights.mdl", with_word(hl, 136, 0x80000000));
	check({ { "--set", "+rotate", "weights.mdl" }, "weights.mdl\t0x80000008\trotate,bit31\n",
	    0 });
}

TEST_F(Studio, TheFilesOfAModelAreToldWhenNamedAndPassedOverInAFolder)
{
	write("hl01.mdl", sequence_file());
	check({ { "-r", "." },
	    "./ext.mdl\t0x00000001\trocket\n"
	    "./hl.mdl\t0x00000208\trotate,hitboxcollisions\n",
	    0,
	    ".\\ext.mdl\t0x00000001\trocket\n"
	    ".\\hl.mdl\t0x00000208\trotate,hitboxcollisions\n" });
	const Outcome o = run({ "extT.mdl", "hl01.mdl" });
	expect_outcome(o, "",
	    "tevrin-flags: extT.mdl: Half-Life texture file: its textures are reported with their "
	    "model, with --textures\n"
	    "tevrin-flags: hl01.mdl: Half-Life sequence file: no flags field\n",
	    1);
	// The lower-case texture file, as FTE looks for it, where there is no
	// other.
	remove(path("extT.mdl").c_str());
	write("extt.mdl", ext_textures);
	check({ { "--textures", "ext.mdl" },
	    "ext.mdl\t0x00000001\trocket\n"
	    "ext.mdl" +
		SEP + "face.bmp\t0x00000020\tadditive\n",
	    0 });
}

}  // namespace

namespace {

// A line of a note as a pipe gets it.
std::string note(const std::string &name, const std::string &code, const std::string &engines,
    const std::string &text)
{
	return name + "\t" + code + "\t" + engines + "\t" + text + "\n";
}

const std::string ALL_THREE = "fte,goldsrc,xash3d";

TEST_F(Studio, CheckSaysWhatEachEngineDoesWithTheFlags)
{
	// A model sound in every engine has no note.
	write("sound.mdl",
	    studio_model(0x8, { { "skin.bmp", 0x40, 4, 4, 255 }, { "chrome.bmp", 0x03, 64, 64 } }));
	check({ { "--check", "--strict", "sound.mdl" }, "sound.mdl\t0x00000008\trotate\n", 0 });
	const struct {
		std::string name, bytes, notes;
	} cases[] = {
		{ "masked.mdl", studio_model(0, { { "skin.bmp", 0x40, 4, 4, 7 } }),
		    note("masked.mdl", "masked-no-255", ALL_THREE,
			"texture skin.bmp is masked and has no pixel of index 255: Xash3D and FTE make "
			"nothing of it see-through (GoldSrc likely the same); give the see-through "
			"pixels index 255") },
		{ "chrome.mdl", studio_model(0, { { "gun_chrome.bmp", 0x03, 32, 64 } }),
		    note("chrome.mdl", "chrome-not-64", ALL_THREE,
			"texture gun_chrome.bmp is chrome and is 32 x 64: the reflection Xash3D, FTE and "
			"the SDK's viewer map on it assumes 64 x 64 (GoldSrc likely the same)") },
		// Chrome and additive counts for neither side.
		{ "glow.mdl",
		    studio_model(0,
			{ { "a", 0x20 }, { "b", 0x20 }, { "c", 0 }, { "d", 0x22, 64, 64 } }),
		    note("glow.mdl", "additive-model", "xash3d",
			"2 textures are additive and 1 is opaque: Xash3D draws the whole model "
			"additive, see-through") },
		{ "bones.mdl", studio_model(0x80000000, { { "a", 0x80000000 } }),
		    note("bones.mdl", "xash3d-bits", "xash3d",
			"bit 31 of the model's flags means something in Xash3D alone: it blends "
			"vertices by bone weights, which a model compiled without it does not hold; "
			"GoldSrc and FTE do nothing with it") +
			note("bones.mdl", "xash3d-bits", "xash3d",
			    "bit 31 of the flags of texture a means something in Xash3D alone: it "
			    "reads the texture's coordinates as half floats; GoldSrc and FTE do nothing "
			    "with it") },
		// The bits Xash3D alone reads that --set may set: each its note.
		{ "props.mdl", studio_model(0x20010000, { { "a", 0x40010000 } }),
		    note("props.mdl", "xash3d-bits", "xash3d",
			"bit 16 of the model's flags means something in Xash3D alone: it marks bump "
			"maps (no part of Xash3D reads it); GoldSrc and FTE do nothing with it") +
			note("props.mdl", "xash3d-bits", "xash3d",
			    "bit 29 of the model's flags means something in Xash3D alone: it marks a "
			    "static prop (no part of Xash3D reads it); GoldSrc and FTE do nothing with "
			    "it") +
			note("props.mdl", "xash3d-bits", "xash3d",
			    "bit 16 of the flags of texture a means something in Xash3D alone: it keeps "
			    "a flag of its own there as it draws; GoldSrc and FTE do nothing with it") +
			note("props.mdl", "xash3d-bits", "xash3d",
			    "bit 30 of the flags of texture a means something in Xash3D alone: it marks "
			    "a texture that the colour map changes; GoldSrc and FTE do nothing with "
			    "it") },
		{ "long.mdl", with_word(studio_model(0, { { "a", 0 } }), 72, 100000),
		    note("long.mdl", "length-not-size", "xash3d",
			"its length field says 100000 bytes, and it has 1108: Xash3D reads that many "
			"of it, and its decompiler takes the model for a damaged one") },
		{ "lone.mdl", studio_model(0, {}),
		    note("lone.mdl", "texture-file-missing", "xash3d",
			"its textures are in loneT.mdl, which is not beside it: it must be in another "
			"of the game's folders (the mod's, or valve's after it), or Xash3D loads the "
			"model without its textures") },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.name, c.bytes);
		const std::string row = c.name + "\t" + hex(flags_at(c.bytes, 136 - 76)) + "\t";
		Outcome o = run({ "--check", c.name });
		EXPECT_EQ(o.status, 0) << o.err;
		EXPECT_EQ(o.out.substr(o.out.find('\n') + 1), c.notes);
		EXPECT_EQ(o.out.rfind(row, 0), 0u) << o.out;
		EXPECT_EQ(run({ "--check", "--strict", c.name }).status, 1);
		EXPECT_EQ(read(c.name), c.bytes);
	}
	// As many additive textures as opaque ones: the model is drawn as it is.
	write("tie.mdl", studio_model(0, { { "a", 0x20 }, { "b", 0 } }));
	check({ { "--check", "--strict", "tie.mdl" }, "tie.mdl\t0x00000000\t-\n", 0 });
	// A texture file that is none: a model of its own name.
	write("odd.mdl", studio_model(0x1, {}));
	write("oddT.mdl", studio_model(0, { { "a", 0 } }));
	check({ { "--check", "odd.mdl" },
	    "odd.mdl\t0x00000001\trocket\n" +
		note("odd.mdl", "texture-file-missing", "xash3d",
		    "its textures are in oddT.mdl, which is not a texture file: Xash3D loads the "
		    "model without its textures"),
	    0 });
	expect_outcome(run({ "--textures", "odd.mdl" }), "odd.mdl\t0x00000001\trocket\n",
	    "tevrin-flags: odd.mdl: its textures are in oddT.mdl, which is not a texture file\n",
	    1);
	// --engine keeps the notes of one.
	check({ { "--check", "--engine", "fte", "glow.mdl", "chrome.mdl" },
	    "glow.mdl\t0x00000000\t-\n"
	    "chrome.mdl\t0x00000000\t-\n" +
		note("chrome.mdl", "chrome-not-64", ALL_THREE,
		    "texture gun_chrome.bmp is chrome and is 32 x 64: the reflection Xash3D, FTE and "
		    "the SDK's viewer map on it assumes 64 x 64 (GoldSrc likely the same)"),
	    0 });
	// The texture file's textures are checked as the model's, in an archive
	// too, and a change's row is checked as a report's.
	write("ext.mdl", studio_model(0x1, {}));
	write("extT.mdl", studio_model(0, { { "face.bmp", 0x40, 2, 2 } }, true));
	const std::string masked_face = note("ext.mdl", "masked-no-255", ALL_THREE,
	    "texture face.bmp is masked and has no pixel of index 255: Xash3D and FTE make nothing "
	    "of it see-through (GoldSrc likely the same); give the see-through pixels index 255");
	check({ { "--check", "ext.mdl" }, "ext.mdl\t0x00000001\trocket\n" + masked_face, 0 });
	check({ { "--check", "--set", "+rotate", "ext.mdl" },
	    "ext.mdl\t0x00000009\trocket,rotate\n" + masked_face, 0 });
	write("pak0.pak",
	    pak({ { "models/ext.mdl", read("ext.mdl") },
		{ "models/extT.mdl", read("extT.mdl") } }));
	const std::string in_pak = note("pak0.pak:models/ext.mdl", "masked-no-255", ALL_THREE,
	    "texture face.bmp is masked and has no pixel of index 255: Xash3D and FTE make nothing "
	    "of it see-through (GoldSrc likely the same); give the see-through pixels index 255");
	check({ { "--check", "pak0.pak" },
	    "pak0.pak:models/ext.mdl\t0x00000009\trocket,rotate\n" + in_pak, 0 });
	check({ { "--check", "-m", "models/ext.mdl", "--set", "-rotate", "pak0.pak" },
	    "pak0.pak:models/ext.mdl\t0x00000001\trocket\n" + in_pak, 0 });
}

TEST_F(Studio, AModelWhoseTextureFileIsElsewhereKeepsItsRow)
{
	// A mod's model whose texture file the base game's folder holds: its
	// own flags are read, and reported, with why its textures are not.
	write("lone.mdl", ext);
	const std::string missing =
	    "its textures are in its texture file, loneT.mdl, which is not there";
	expect_outcome(run({ "--textures", "hl.mdl", "lone.mdl" }),
	    "hl.mdl\t0x00000208\trotate,hitboxcollisions\n"
	    "hl.mdl" +
		SEP +
		"skin.bmp\t0x00000040\tmasked\n"
		"hl.mdl" +
		SEP +
		"chrome_gun.bmp\t0x00000003\tflatshade,chrome\n"
		"lone.mdl\t0x00000001\trocket\n",
	    "tevrin-flags: lone.mdl: " + missing + "\n", 1);
	expect_outcome(run({ "--json", "--textures", "lone.mdl" }),
	    "{\"file\":\"lone.mdl\",\"member\":null,\"format\":\"IDST\",\"version\":10,"
	    "\"flags\":1,\"effects\":[\"rocket\"]}\n",
	    "tevrin-flags: lone.mdl: " + missing + "\n", 1);
	// With --check, its note says where the engines look.
	Outcome o = run({ "--check", "--textures", "lone.mdl" });
	EXPECT_EQ(o.out,
	    "lone.mdl\t0x00000001\trocket\n" +
		note("lone.mdl", "texture-file-missing", "xash3d",
		    "its textures are in loneT.mdl, which is not beside it: it must be in another "
		    "of the game's folders (the mod's, or valve's after it), or Xash3D loads the "
		    "model without its textures"));
	EXPECT_EQ(o.err, "tevrin-flags: lone.mdl: " + missing + "\n");
	EXPECT_EQ(o.status, 1);
	// In an archive the same, and the other models are still reported.
	write("pak0.pak",
	    pak({ { "models/lone.mdl", ext }, { "models/ext.mdl", ext },
		{ "models/extT.mdl", ext_textures } }));
	expect_outcome(run({ "--textures", "pak0.pak" }),
	    "pak0.pak:models/lone.mdl\t0x00000001\trocket\n"
	    "pak0.pak:models/ext.mdl\t0x00000001\trocket\n"
	    "pak0.pak:models/ext.mdl" +
		SEP + "face.bmp\t0x00000020\tadditive\n",
	    "tevrin-flags: pak0.pak:models/lone.mdl: its textures are in its texture file, "
	    "models/loneT.mdl, which is not there\n",
	    1);
	// A pattern may have matched the textures not read: it is not said to
	// select none.
	expect_outcome(run({ "--texture", "none*", "lone.mdl" }), "lone.mdl\t0x00000001\trocket\n",
	    "tevrin-flags: lone.mdl: " + missing + "\n", 1);
}

}  // namespace
