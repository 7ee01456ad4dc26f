// tevrin-flags --slots, end to end: made Quake folders, and which copy of
// each model's name each engine loads, with the flags it uses, the
// replacement and the skins it draws; --check's notes of why, --strict,
// and what cannot be read told while the rest is answered.
#include "run_tevrin.h"

#include <filesystem>

namespace {

class Slots : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		program = tevrin_flags_path();
		missile = read_file(data_file("missile.mdl"));
		bolt = read_file(data_file("bolt.mdl"));
	}

	// Writes `bytes` as `name`, making its folders.
	void put(const std::string &name, const std::string &bytes)
	{
		std::filesystem::create_directories(
		    std::filesystem::path(path(name)).parent_path());
		write(name, bytes);
	}

	// The registered game's id1 with pak0.pak holding `members` and
	// gfx/pop.lmp.
	void base(std::vector<std::pair<std::string, std::string>> members)
	{
		members.push_back({ "gfx/pop.lmp", std::string(256, '\0') });
		put("quake/id1/pak0.pak", pak(members));
	}

	std::string missile, bolt;
};

// `path` as the program under test writes it: with backslashes on Windows.
std::string p(std::string path)
{
	if (for_windows())
		for (char &c : path)
			c = c == '/' ? '\\' : c;
	return path;
}

// The same inside a JSON string.
std::string jp(const std::string &path)
{
	std::string json;
	for (char c : p(path))
		json += c == '\\' ? std::string("\\\\") : std::string(1, c);
	return json;
}

const std::string PAK_FIRST = "quakespasm,ironwail,vkquake,quakeforge,glquake,winquake";
const std::string ALL =
    "quakespasm,ironwail,vkquake,qss,darkplaces,fte,quakeforge,glquake,winquake";

TEST_F(Slots, EachEngineLoadsTheCopyItsSearchFinds)
{
	base({ { "progs/missile.mdl", missile }, { "progs/bolt.mdl", bolt } });
	put("quake/id1/progs/missile.mdl", with_flag(missile, 0));
	put("quake/mymod/progs/bolt.mdl", with_flag(bolt, 8));
	put("quake/other/progs/bolt.mdl", bolt);  // no engine is started with it
	// A line for the engines that agree, then one for each other; seven
	// fields.
	check({ { "--slots", "quake" },
	    "progs/bolt.mdl\t" + ALL + "\t" + p("quake/id1/pak0.pak") +
		":progs/bolt.mdl\t0x00000000\t-\t-\t-\n"
		"progs/missile.mdl\t" +
		PAK_FIRST + "\t" + p("quake/id1/pak0.pak") +
		":progs/missile.mdl\t0x00000001\trocket\t-\t-\n"
		"progs/missile.mdl\tqss\t" +
		p("quake/id1/progs/missile.mdl") +
		"\t0x00000000\t-\t-\t-\n"
		"progs/missile.mdl\tdarkplaces\t" +
		p("quake/id1/progs/missile.mdl") +
		"\t0x00000000\t-\t-\t-\n"
		"progs/missile.mdl\tfte\t" +
		p("quake/id1/progs/missile.mdl") + "\t0x00000000\t-\t-\t-\n",
	    0 });
	// Started with the mod, every engine loads its bolt; as JSON, every
	// copy listed.
	const Outcome o = run(
	    { "--slots", "--mod", "mymod", "--json", "--engine", "winquake", "quake" });
	EXPECT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(o.out,
	    "{\"slot\":\"progs/bolt.mdl\",\"loads\":{\"winquake\":{\"file\":\"" +
		jp("quake/mymod/progs/bolt.mdl") +
		"\",\"member\":null,\"flags\":8,\"replacement\":null,\"skins\":[]}},"
		"\"copies\":[{\"file\":\"" +
		jp("quake/id1/pak0.pak") + "\",\"member\":\"progs/bolt.mdl\"},{\"file\":\"" +
		jp("quake/mymod/progs/bolt.mdl") +
		"\",\"member\":null}]}\n"
		"{\"slot\":\"progs/missile.mdl\",\"loads\":{\"winquake\":{\"file\":\"" +
		jp("quake/id1/pak0.pak") +
		"\",\"member\":\"progs/missile.mdl\",\"flags\":1,\"replacement\":null,"
		"\"skins\":[]}},\"copies\":[{\"file\":\"" +
		jp("quake/id1/pak0.pak") + "\",\"member\":\"progs/missile.mdl\"},{\"file\":\"" +
		jp("quake/id1/progs/missile.mdl") + "\",\"member\":null}]}\n");
	EXPECT_EQ(o.err, "");
}

TEST_F(Slots, CheckSaysWhyAndStrictFailsWhereEnginesDiffer)
{
	base({ { "progs/missile.mdl", missile } });
	put("quake/id1/pak3.pak", pak({ { "progs/missile.mdl", with_flag(missile, 8) } }));
	const Outcome o = run({ "--slots", "--check", "--engine", "quakespasm", "quake" });
	EXPECT_EQ(o.status, 0) << o.err;
	// QuakeSpasm stops at pak1.pak, the first number missing.
	EXPECT_NE(o.out.find("progs/missile.mdl\tnot-loaded\tquakespasm\t" +
		      p("quake/id1/pak3.pak") +
		      ":progs/missile.mdl is not loaded: in "
		      "QuakeSpasm " +
		      p("quake/id1/pak3.pak") +
		      " is not read: the PAKs are read up to the first number missing, "
		      "pak1.pak\n"),
	    std::string::npos)
	    << o.out;
	// The others read it, where it wins: a difference, a failure with
	// --strict.
	const Outcome all = run({ "--slots", "--check", "quake" });
	// Most engines load pak0.pak's: the others, pak3.pak's, each by its
	// order of the archives.
	EXPECT_NE(all.out.find("progs/missile.mdl\tengines-differ\tdarkplaces\tDarkPlaces loads " +
		      p("quake/id1/pak3.pak") + ":progs/missile.mdl, not " +
		      p("quake/id1/pak0.pak") + ":progs/missile.mdl: " + p("quake/id1/pak3.pak") +
		      " beats " + p("quake/id1/pak0.pak") +
		      ": in DarkPlaces a folder's PAKs and then its zips are read in strcasecmp's "
		      "order of their names (pak10 before pak2), the last read winning\n"),
	    std::string::npos)
	    << all.out;
	EXPECT_EQ(run({ "--slots", "--check", "--strict", "quake" }).status, 1);
	EXPECT_EQ(run({ "--slots", "--check", "--strict", "--engine", "fte", "quake" }).status, 1);
	// One copy that every engine loads: no failure.
	std::filesystem::remove(path("quake/id1/pak3.pak"));
	const Outcome agreed = run({ "--slots", "--check", "--strict", "quake" });
	EXPECT_EQ(agreed.status, 0) << agreed.out;
}

TEST_F(Slots, ReplacementsAndExternalSkins)
{
	base({});
	put("quake/id1/progs/missile.mdl", missile);  // rocket, and fullbright pixels
	put("quake/id1/progs/missile.md3", md3_model(8));
	// A TGA of 32 bits a pixel: an alpha channel.
	std::string tga(18, '\0');
	tga[2] = 2;
	tga[16] = 32;
	put("quake/id1/progs/bolt.mdl", bolt);
	put("quake/id1/progs/bolt.mdl_0.tga", tga);
	const Outcome o = run({ "--slots", "--check", "--json", "quake" });
	EXPECT_EQ(o.status, 0) << o.err;
	const std::string md3 = "{\"file\":\"" + jp("quake/id1/progs/missile.md3") +
	    "\",\"member\":null}";
	// FTE draws the MD3 with its own flags, ironwail and vkQuake with the
	// .mdl's.
	EXPECT_NE(o.out.find("\"fte\":{\"file\":\"" + jp("quake/id1/progs/missile.mdl") +
		      "\",\"member\":null,\"flags\":8,\"replacement\":" + md3),
	    std::string::npos)
	    << o.out;
	EXPECT_NE(o.out.find("\"ironwail\":{\"file\":\"" + jp("quake/id1/progs/missile.mdl") +
		      "\",\"member\":null,\"flags\":1,\"replacement\":" + md3),
	    std::string::npos);
	EXPECT_NE(o.out.find("\"quakespasm\":{\"file\":\"" + jp("quake/id1/progs/missile.mdl") +
		      "\",\"member\":null,\"flags\":1,\"replacement\":null"),
	    std::string::npos);
	for (const char *code : { "\"replacement\"", "\"replacement-flags\"", "\"external-skins\"",
		 "\"skin-alpha\"", "\"skin-no-glow\"" })
		EXPECT_NE(o.out.find(std::string("{\"code\":") + code), std::string::npos) << code;
	EXPECT_NE(o.out.find("FTE uses the flags 0x00000008 (rotate) with " +
		      jp("quake/id1/progs/missile.md3") +
		      ", where the .mdl's are 0x00000001 (rocket)"),
	    std::string::npos);
	EXPECT_NE(o.out.find(
		      "with Replacement Models (r_replacemodels \\\"iqm md5mesh md3\\\") on, "
		      "QuakeSpasm-Spiked would draw"),
	    std::string::npos);
	EXPECT_NE(o.out.find("\"skins\":[{\"file\":\"" + jp("quake/id1/progs/bolt.mdl_0.tga") +
		      "\",\"member\":null}]"),
	    std::string::npos);
}

TEST_F(Slots, WhatCannotBeReadIsToldAndTheRestAnswered)
{
	base({ { "progs/missile.mdl", missile } });
	put("quake/id1/pak1.pak", "PACK" + std::string(4, '\xff'));  // cut short
	put("quake/id1/progs/bolt.mdl", bolt);
	const Outcome o = run({ "--slots", "--engine", "darkplaces", "quake" });
	EXPECT_EQ(o.status, 1);
	EXPECT_NE(o.out.find("progs/missile.mdl\tdarkplaces\t" + p("quake/id1/pak0.pak")),
	    std::string::npos)
	    << o.out;
	EXPECT_NE(o.out.find("progs/bolt.mdl\tdarkplaces\t" + p("quake/id1/progs/bolt.mdl")),
	    std::string::npos);
	EXPECT_EQ(o.err.rfind("tevrin-flags: " + p("quake/id1/pak1.pak") + ": ", 0), 0u) << o.err;
	// Not a Quake folder, and usage errors.
	put("empty/readme.txt", "x");
	expect_outcome(run({ "--slots", "empty" }), "",
	    "tevrin-flags: empty: holds no id1 or data1 folder: no engine plays it\n", 1);
	EXPECT_EQ(run({ "--slots", "quake", "empty" }).status, 2);
	EXPECT_EQ(run({ "--mod", "x", "quake" }).status, 2);
	EXPECT_EQ(run({ "--slots", "--mod", "a/b", "quake" }).status, 2);
}

TEST_F(Slots, AFolderThatCannotBeReadIsTold)
{
	if (const std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	base({ { "progs/missile.mdl", missile } });
	put("quake/id1/progs/bolt.mdl", bolt);
	// The walk's open of progs fails.
	Running traced = start_run({ "-f", "-qq", "-o", path("calls.log"), program, "--slots",
				       "--engine", "fte", "quake" },
	    "", "strace");
	finish(traced);
	int nth = 0;
	for (const Call &call : calls_from(read("calls.log"), ""))
		if (call.name == "openat" && call.line.find("\"progs\"") != std::string::npos) {
			nth = call.nth;
			break;
		}
	ASSERT_GT(nth, 0);
	Running failing = start_run({ "-f", "-qq", "-o", "/dev/null", "-e",
					"inject=openat:error=EACCES:when=" + std::to_string(nth),
					program, "--slots", "--engine", "fte", "quake" },
	    "", "strace");
	const Outcome o = finish(failing);
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(o.out,
	    "progs/missile.mdl\tfte\tquake/id1/pak0.pak:progs/missile.mdl\t0x00000001\trocket\t-\t-"
	    "\n");
	EXPECT_EQ(o.err, "tevrin-flags: quake/id1/progs: Permission denied\n");
}

TEST_F(Slots, NamesInAnyScript)
{
	// A mod named in Cyrillic, a model in Japanese: each name as it is.
	const std::string mod = "\xD0\xBC\xD0\xBE\xD0\xB4";  // мод
	const std::string model = "progs/\xE8\xA1\xA8.mdl";  // 表.mdl
	base({});
	put("quake/" + mod + "/" + model, with_flag(bolt, 1));
	const Outcome o = run({ "--slots", "--mod", mod, "--engine", "ironwail", "quake" });
	EXPECT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(o.out,
	    model + "\tironwail\t" + p("quake/" + mod + "/" + model) +
		"\t0x00000001\trocket\t-\t-\n");
}

}  // namespace
