// tevrin-flags with the formats engines of Quake load in a model's place:
// Quake 3's MD3 and Inter-Quake models, whose flags fields are reported and
// changed as Quake's, in files, PAKs and zips, whatever their names; and
// the formats of no flags field, told for what they are and never written.
#include "run_tevrin.h"

#include <sys/stat.h>

namespace {

// The little-endian 32-bit word at `at` of `bytes`.
uint32_t word_at(const std::string &bytes, std::size_t at)
{
	uint32_t word = 0;
	for (int i = 3; i >= 0; i--)
		word = word << 8 |
		    static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
	return word;
}

class Formats : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		program = tevrin_flags_path();
	}

	const std::string md3 = md3_model(0x1), iqm = iqm_model(0x8);
};

// A line of a note as a pipe gets it.
std::string note(const std::string &name, const std::string &code, const std::string &engines,
    const std::string &text)
{
	return name + "\t" + code + "\t" + engines + "\t" + text + "\n";
}

TEST_F(Formats, Md3AndIqmAreReportedWhateverTheirNames)
{
	write("rocket.md3", md3);
	write("item.iqm", iqm);
	write("m3.mdl", md3);  // each told by its bytes
	write("iq.mdl", iqm_model(0x4001, 1));
	check({ { "rocket.md3", "item.iqm", "m3.mdl", "iq.mdl" },
	    "rocket.md3\t0x00000001\trocket\n"
	    "item.iqm\t0x00000008\trotate\n"
	    "m3.mdl\t0x00000001\trocket\n"
	    "iq.mdl\t0x00004001\trocket,holey\n",
	    0 });
	check({ { "--json", "rocket.md3", "iq.mdl" },
	    "{\"file\":\"rocket.md3\",\"member\":null,\"format\":\"IDP3\",\"version\":15,"
	    "\"flags\":1,\"effects\":[\"rocket\"]}\n"
	    "{\"file\":\"iq.mdl\",\"member\":null,\"format\":\"INTERQUAKEMODEL\",\"version\":1,"
	    "\"flags\":16385,\"effects\":[\"rocket\",\"holey\"]}\n",
	    0 });
	// Named as Hexen II's where it is asked.
	write("ice.md3", md3_model(0x200));
	check({ { "--game", "hexen2", "ice.md3" }, "ice.md3\t0x00000200\tice\n", 0 });
	// A folder's .md3 and .iqm beside its .mdl; a PAK's and a zip's members
	// of any of the three endings.
	ASSERT_EQ(mkdir(path("progs").c_str(), 0755), 0);
	write("progs/a.md3", md3);
	write("progs/b.iqm", iqm);
	copy_model("bolt.mdl", "progs/c.mdl");
	write("progs/d.md2", md2_model());  // not a model's ending
	check({ { "-r", "progs" },
	    "progs/a.md3\t0x00000001\trocket\n"
	    "progs/b.iqm\t0x00000008\trotate\n"
	    "progs/c.mdl\t0x00000000\t-\n",
	    0,
	    "progs\\a.md3\t0x00000001\trocket\n"
	    "progs\\b.iqm\t0x00000008\trotate\n"
	    "progs\\c.mdl\t0x00000000\t-\n" });
	write("pak0.pak",
	    pak({ { "progs/a.md3", md3 }, { "progs/b.IQM", iqm }, { "progs/m.mdl", md3 },
		{ "sound/a.wav", md3 } }));
	check({ { "pak0.pak" },
	    "pak0.pak:progs/a.md3\t0x00000001\trocket\n"
	    "pak0.pak:progs/b.IQM\t0x00000008\trotate\n"
	    "pak0.pak:progs/m.mdl\t0x00000001\trocket\n",
	    0 });
	NEEDS("python3");
	zip_tool({ "make", "deflated", "a.pk3", "progs/a.md3=rocket.md3", "progs/b.iqm=item.iqm",
	    "progs/m.mdl=m3.mdl" });
	check({ { "a.pk3" },
	    "a.pk3:progs/a.md3\t0x00000001\trocket\n"
	    "a.pk3:progs/b.iqm\t0x00000008\trotate\n"
	    "a.pk3:progs/m.mdl\t0x00000001\trocket\n",
	    0 });
}

TEST_F(Formats, SetChangesTheirFourBytesAlone)
{
	// Each field where its format has it: at 72 and at 24.
	const struct {
		std::string name, bytes;
		std::size_t field;
	} cases[] = {
		{ "a.md3", md3, 72 },
		{ "a.iqm", iqm, 24 },
		{ "m3.mdl", md3, 72 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.name, c.bytes);
		const uint32_t before = word_at(c.bytes, c.field);
		check({ { "--set", "+tracer,-rocket", c.name },
		    c.name + "\t" + hex((before | 0x10) & ~1u) + "\t" +
			((before & 8) ? "rotate,tracer" : "tracer") + "\n",
		    0 });
		EXPECT_EQ(read(c.name), with_word(c.bytes, c.field, (before | 0x10) & ~1u));
	}
	// In a PAK, in place; in a zip, the archive replaced whole, every other
	// member and byte the same.
	const std::string archive = pak({ { "progs/bolt.mdl", read_file(data_file("bolt.mdl")) },
	    { "progs/a.md3", md3 }, { "progs/b.iqm", iqm } });
	write("pak0.pak", archive);
	check({ { "--set", "+holey", "-m", "progs/[ab].*", "pak0.pak" },
	    "pak0.pak:progs/a.md3\t0x00004001\trocket,holey\n"
	    "pak0.pak:progs/b.iqm\t0x00004008\trotate,holey\n",
	    0 });
	const std::size_t md3_at = 12 + read_file(data_file("bolt.mdl")).size(),
			  iqm_at = md3_at + md3.size();
	EXPECT_EQ(read("pak0.pak"),
	    with_word(with_word(archive, md3_at + 72, 0x4001), iqm_at + 24, 0x4008));
	NEEDS("python3");
	write("a.md3", md3);
	write("a.iqm", iqm);
	zip_tool({ "make", "deflated", "a.pk3", "progs/bolt.mdl=" + data_file("bolt.mdl"),
	    "progs/a.md3=a.md3", "progs/b.iqm=a.iqm" });
	write("before.pk3", read("a.pk3"));
	check({ { "--set", "rotate", "-m", "progs/[ab].*", "a.pk3" },
	    "a.pk3:progs/a.md3\t0x00000008\trotate\n"
	    "a.pk3:progs/b.iqm\t0x00000008\trotate\n",
	    0 });
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "a.pk3", "progs/a.md3@72" }), "same\n");
	// (The IQM's value stays, and the member is not written again.)
	check({ { "-m", "progs/[ab].*", "a.pk3" },
	    "a.pk3:progs/a.md3\t0x00000008\trotate\n"
	    "a.pk3:progs/b.iqm\t0x00000008\trotate\n",
	    0 });
}

TEST_F(Formats, AHeaderThatBeliesItsFileIsLeftAlone)
{
	// Each refused with why, nothing written, in a file, a PAK and a zip.
	const std::size_t md3_size = md3.size();
	const struct {
		std::string name, bytes, why;
	} cases[] = {
		{ "frames.md3", with_word(md3, 92, 9000),
		    "MD3 model whose header puts its frames at 9000, outside its " +
			std::to_string(md3_size) + " bytes: it is left alone" },
		{ "count.md3", with_word(md3, 76, 0xFFFFFFFF),
		    "MD3 model whose header puts its frames at 108, outside its " +
			std::to_string(md3_size) + " bytes: it is left alone" },
		{ "tags.md3", with_word(md3, 80, 3),
		    "MD3 model whose header puts its tags at 164, outside its " +
			std::to_string(md3_size) + " bytes: it is left alone" },
		{ "end.md3", with_word(md3, 104, static_cast<uint32_t>(md3_size + 1)),
		    "MD3 model whose header puts its end at " + std::to_string(md3_size + 1) +
			", outside its " + std::to_string(md3_size) + " bytes: it is left alone" },
		{ "cut.md3", md3.substr(0, 100), "too short to be a model" },
		{ "v14.md3", with_word(md3, 4, 14),
		    "not an MD3 model of version 15: IDP3 of version 14" },
		{ "longer.iqm", iqm + "x",
		    "IQM model whose size field (132) is not its size (133): it is left alone" },
		{ "shorter.iqm", iqm.substr(0, 130),
		    "IQM model whose size field (132) is not its size (130): it is left alone" },
		{ "v3.iqm", with_word(iqm, 16, 3),
		    "not an IQM model of version 1 or 2: INTERQUAKEMODEL of version 3" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.name, c.bytes);
		expect_outcome(run({ "--set", "+rotate", c.name }), "",
		    "tevrin-flags: " + c.name + ": " + c.why + "\n", 1);
		EXPECT_EQ(read(c.name), c.bytes);
		write("pak0.pak", pak({ { "progs/" + c.name, c.bytes } }));
		const std::string archive = read("pak0.pak");
		expect_outcome(run({ "--set", "+rotate", "-m", "*", "pak0.pak" }), "",
		    "tevrin-flags: pak0.pak:progs/" + c.name + ": " + c.why + "\n", 1);
		EXPECT_EQ(read("pak0.pak"), archive);
	}
	NEEDS("python3");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		zip_tool({ "make", "deflated", "a.pk3", "progs/" + c.name + "=" + c.name });
		const std::string archive = read("a.pk3");
		expect_outcome(run({ "--set", "+rotate", "-m", "*", "a.pk3" }), "",
		    "tevrin-flags: a.pk3:progs/" + c.name + ": " + c.why + "\n", 1);
		EXPECT_EQ(read("a.pk3"), archive);
	}
}

TEST_F(Formats, FormatsOfNoFlagsFieldAreToldAndPassedOver)
{
	// Named, each says what it is, and where an engine takes its flags
	// instead: the .mdl of its name, or, named as a .mdl, FTE's .md1.
	const struct {
		std::string name, bytes, said;
	} cases[] = {
		{ "a.md2", md2_model(), "Quake II model (MD2): no flags field" },
		{ "b.dpm", dpm_model(),
		    "DarkPlaces model (DPM): no flags field; FTE takes its flags from b.mdl" },
		{ "c.zym", zym_model(),
		    "Zymotic model (ZYM): no flags field; FTE takes its flags from c.mdl" },
		{ "d.psk", psk_model(),
		    "Unreal model (PSK): no flags field; FTE takes its flags from d.mdl" },
		{ "e.md5mesh", md5mesh_text(),
		    "Doom 3 model (MD5mesh): no flags field; vkQuake, QuakeSpasm-Spiked and FTE take "
		    "its flags from e.mdl" },
		{ "f.mdl", md5mesh_text(),
		    "Doom 3 model (MD5mesh): no flags field; FTE takes its flags from f.md1" },
		{ "g.mdl", md2_model(), "Quake II model (MD2): no flags field" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.name, c.bytes);
		for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
			 { c.name }, { "--check", c.name }, { "--set", "rotate", c.name } })
			expect_outcome(run(args), "",
			    "tevrin-flags: " + c.name + ": " + c.said + "\n", 1);
		EXPECT_EQ(read(c.name), c.bytes);
	}
	// Found in a folder (under a model's name) or in an archive, each is
	// passed over, and the run succeeds.
	ASSERT_EQ(mkdir(path("mod").c_str(), 0755), 0);
	write("mod/m2.mdl", md2_model());
	write("mod/m5.mdl", md5mesh_text());
	copy_model("bolt.mdl", "mod/bolt.mdl");
	check({ { "-r", "mod" }, "mod/bolt.mdl\t0x00000000\t-\n", 0,
	    "mod\\bolt.mdl\t0x00000000\t-\n" });
	const std::string archive = pak({ { "progs/m2.mdl", md2_model() },
	    { "progs/m5.md3", md5mesh_text() }, { "progs/dpm.mdl", dpm_model() },
	    { "progs/bolt.mdl", read_file(data_file("bolt.mdl")) } });
	write("pak0.pak", archive);
	check({ { "pak0.pak" }, "pak0.pak:progs/bolt.mdl\t0x00000000\t-\n", 0 });
	check({ { "--set", "+rotate", "-m", "*", "pak0.pak" },
	    "pak0.pak:progs/bolt.mdl\t0x00000008\trotate\n", 0 });
	NEEDS("python3");
	write("m2.mdl", md2_model());
	write("bolt.mdl", read_file(data_file("bolt.mdl")));
	zip_tool({ "make", "deflated", "a.pk3", "progs/m2.mdl=m2.mdl", "progs/bolt.mdl=bolt.mdl" });
	write("before.pk3", read("a.pk3"));
	check({ { "--set", "+rotate", "-m", "*", "a.pk3" },
	    "a.pk3:progs/bolt.mdl\t0x00000008\trotate\n", 0 });
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "a.pk3", "progs/bolt.mdl" }), "same\n");
}

TEST_F(Formats, CheckSaysWhatEachEngineDoesWithThem)
{
	const std::string md3_unsupported =
	    "a model of Quake 3's format (MD3): ironwail quits, loading it only as a .mdl's "
	    "replacement; QuakeSpasm, QuakeForge, GLQuake and WinQuake quit, their model loaders "
	    "taking it for a map; vkQuake, QuakeSpasm-Spiked, DarkPlaces and FTE load it";
	const std::string iqm_unsupported =
	    "an Inter-Quake model (IQM): QuakeSpasm, ironwail, vkQuake, GLQuake and WinQuake quit, "
	    "their model loaders taking it for a map; QuakeSpasm-Spiked, DarkPlaces, FTE and "
	    "QuakeForge load it";
	const struct {
		std::string name, bytes, notes;
	} cases[] = {
		{ "m.md3", md3,
		    note("m.md3", "format-unsupported",
			"quakespasm,ironwail,quakeforge,glquake,winquake", md3_unsupported) },
		// An IQM's flags are read by FTE and QuakeSpasm-Spiked alone.
		{ "i.iqm", iqm,
		    note("i.iqm", "flags-ignored", "darkplaces,quakeforge",
			"its flags are set, and DarkPlaces and QuakeForge give an IQM model no flags") +
			note("i.iqm", "format-unsupported",
			    "quakespasm,ironwail,vkquake,glquake,winquake", iqm_unsupported) },
		{ "none.iqm", iqm_model(0),
		    note("none.iqm", "format-unsupported",
			"quakespasm,ironwail,vkquake,glquake,winquake", iqm_unsupported) },
		// Bits above the low byte as a Quake model's: QuakeSpasm-Spiked and
		// vkQuake keep the low byte and holey alone, DarkPlaces reads bit 13
		// as its own.
		{ "deep.md3", md3_model(0x2000),
		    note("deep.md3", "dropped-bits", "vkquake,qss",
			"bit 13 is dropped by vkQuake and QuakeSpasm-Spiked when the model loads") +
			note("deep.md3", "meaning-differs", "darkplaces,fte",
			    "bit 13 means nodepthtest in DarkPlaces and spell in FTE") +
			note("deep.md3", "format-unsupported",
			    "quakespasm,ironwail,quakeforge,glquake,winquake", md3_unsupported) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.name, c.bytes);
		const Outcome o = run({ "--check", c.name });
		EXPECT_EQ(o.status, 0) << o.err;
		EXPECT_EQ(o.out.substr(o.out.find('\n') + 1), c.notes);
		// An engine that quits on it fails --strict; one that loads it, not.
		EXPECT_EQ(run({ "--check", "--strict", c.name }).status, 1);
		EXPECT_EQ(run({ "--check", "--strict", "--engine", "ironwail", c.name }).status, 1);
	}
	check({ { "--check", "--strict", "--engine", "darkplaces", "m.md3" },
	    "m.md3\t0x00000001\trocket\n", 0 });
	check({ { "--check", "--strict", "--engine", "fte", "i.iqm" },
	    "i.iqm\t0x00000008\trotate\n", 0 });
}

}  // namespace
