// tevrin-flags inside archives: PAK members changed in place by --member,
// zip archives (PK3, KPF, ZIP) read, stored, deflated and zip64, .pk3dir
// folders walked, and every way an archive can lie about itself.
#include "run_tevrin.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

class Archive : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		program = tevrin_flags_path();
	}

	// Makes the zip `name` with Python's zipfile from the files named, in
	// order, as `members`: `how` is "stored", "deflated" or "zip64". The
	// test that calls it needs python3.
	void make_zip(const std::string &name, const std::vector<std::string> &members,
	    const std::string &how)
	{
		write("make_zip.py",
		    "import sys, zipfile\n"
		    "name, how, members = sys.argv[1], sys.argv[2], sys.argv[3:]\n"
		    "method = zipfile.ZIP_STORED if how == 'stored' else zipfile.ZIP_DEFLATED\n"
		    "with zipfile.ZipFile(name, 'w', method) as z:\n"
		    "    for m in members:\n"
		    "        with open(m.split('=')[1], 'rb') as f:\n"
		    "            data = f.read()\n"
		    "        with z.open(m.split('=')[0], 'w', force_zip64=(how == 'zip64')) as out:\n"
		    "            out.write(data)\n");
		std::vector<std::string> args = { path("make_zip.py"), path(name), how };
		for (const auto &m : members)
			args.push_back(m);
		Running maker = start_run(args, "", "python3");
		Outcome made = finish(maker);
		ASSERT_EQ(made.status, 0) << made.err;
	}

	// The shipped models as files, and the lines a pipe gets for them as
	// members of `archive`, each under progs/.
	std::vector<std::string> shipped_members(const std::string &archive, std::string *lines)
	{
		std::vector<std::string> members;
		for (const auto &[name, effects] : SHIPPED) {
			copy_model(name, name);
			members.push_back("progs/" + name + "=" + path(name));
			*lines += archive + ":progs/" + name + "\t" + hex(flags_at(read(name), 0)) +
			    "\t" + effects + "\n";
		}
		return members;
	}
};

TEST_F(Archive, SetChangesTheSelectedMembersOfAPakAndNothingElse)
{
	std::vector<std::pair<std::string, std::string>> members;
	for (const auto &[name, effects] : SHIPPED)
		members.push_back({ "progs/" + name, read_file(data_file(name)) });
	members.push_back({ "sound/v_spike.wav", "RIFF" + std::string(200, 'w') });
	write("pak0.pak", pak(members));
	const std::string before = read("pak0.pak");
	// Members named in any case; only .mdl members are selected.
	check({ { "--set", "+holey", "--member", "PROGS/V_*.mdl", "-m", "*k_spike*", "pak0.pak" },
	    "pak0.pak:progs/k_spike.mdl\t0x00004040\ttracer2,holey\n"
	    "pak0.pak:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n",
	    0 });
	const std::string after = read("pak0.pak");
	ASSERT_EQ(after.size(), before.size());
	// Where each member starts: after the header, in order.
	std::vector<size_t> changed;
	size_t offset = 12;
	for (const auto &[name, bytes] : members) {
		if (name == "progs/k_spike.mdl" || name == "progs/v_spike.mdl")
			changed.push_back(offset + 77);
		offset += bytes.size();
	}
	for (size_t i = 0; i < after.size(); i++)
		if (std::find(changed.begin(), changed.end(), i) == changed.end()) {
			ASSERT_EQ(after[i], before[i]) << "byte " << i;
		}
	// A report selects the same way; again, the values stay and nothing is
	// written.
	check({ { "--member", "*spike*", "pak0.pak" },
	    "pak0.pak:progs/k_spike.mdl\t0x00004040\ttracer2,holey\n"
	    "pak0.pak:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n",
	    0 });
	check({ { "--set", "+holey", "-m*spike*", "pak0.pak" },
	    "pak0.pak:progs/k_spike.mdl\t0x00004040\ttracer2,holey\n"
	    "pak0.pak:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n",
	    0 });
	EXPECT_EQ(read("pak0.pak"), after);
}

TEST_F(Archive, PatternsThatSelectNothingAndMembersThatMayNotChange)
{
	const std::string good = model("IDPO", 6, 0);
	// A member too short, one whose field would fall into the next member,
	// one that is no model, and two good ones.
	std::string body = good + model("IDPO", 6, 0, 70) +
	    "text, and no model in it at all, no header" + std::string(60, '.') + good;
	const uint32_t dir = static_cast<uint32_t>(12 + body.size() + good.size());
	std::string archive = pak_header(dir, 5 * 64) + body + good +
	    pak_entry("progs/a.mdl", 12, 200) + pak_entry("progs/short.mdl", 212, 70) +
	    pak_entry("progs/text.mdl", 282, 102) + pak_entry("progs/b.mdl", 384, 200) +
	    // Its field, at 150 + 76, lies inside progs/a.mdl.
	    pak_entry("progs/inside.mdl", 150, 200);
	write("pak0.pak", archive);
	Outcome o = run({ "--set", "rotate", "-m", "progs/*", "pak0.pak" });
	EXPECT_EQ(o.out,
	    "pak0.pak:progs/a.mdl\t0x00000008\trotate\npak0.pak:progs/b.mdl\t0x00000008\trotate\n");
	EXPECT_EQ(o.err,
	    "tevrin-flags: pak0.pak:progs/short.mdl: too short to be a model\n"
	    "tevrin-flags: pak0.pak:progs/text.mdl: not a Quake model\n"
	    "tevrin-flags: pak0.pak:progs/inside.mdl: its flags field lies inside another member\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(flags_at(read("pak0.pak"), 12), 8u);
	EXPECT_EQ(flags_at(read("pak0.pak"), 384), 8u);

	// A member whose field would be the archive's directory.
	write("dir.pak",
	    pak_header(100, 64) + std::string(88, 'x') + pak_entry("progs/d.mdl", 30, 100));
	const std::string dir_before = read("dir.pak");
	expect_outcome(run({ "--set", "rotate", "-m", "*", "dir.pak" }), "",
	    "tevrin-flags: dir.pak:progs/d.mdl: its flags field lies inside the archive's directory\n",
	    1);
	EXPECT_EQ(read("dir.pak"), dir_before);

	// A pattern that selects no member of an archive named, and one that
	// selects no model in any archive of the run.
	write("m.mdl", good);
	expect_outcome(run({ "-m", "progs/x*", "-m", "progs/a*", "pak0.pak" }),
	    "pak0.pak:progs/a.mdl\t0x00000008\trotate\n",
	    "tevrin-flags: pak0.pak: --member 'progs/x*' selects no model in it\n", 1);
	expect_outcome(run({ "-m", "*.wav", "m.mdl" }), "m.mdl\t0x00000000\t-\n",
	    "tevrin-flags: --member '*.wav' selects no model in any archive\n", 1);
	// An unclosed set is a usage error.
	EXPECT_EQ(run({ "-m", "progs/[ab.mdl", "pak0.pak" }).status, 2);
}

TEST_F(Archive, ZipArchivesStoredDeflatedAndZip64)
{
	NEEDS("python3");
	for (const std::string how : { "stored", "deflated", "zip64" }) {
		SCOPED_TRACE(how);
		std::string lines;
		make_zip("pak0.pk3", shipped_members("pak0.pk3", &lines), how);
		check({ { "pak0.pk3" }, lines, 0 });
	}
	// JSON, and a member chosen by a pattern.
	std::string lines;
	make_zip("mod.zip", shipped_members("mod.zip", &lines), "deflated");
	check({ { "--json", "-m", "*player*", "mod.zip" },
	    "{\"file\":\"mod.zip\",\"member\":\"progs/player.mdl\",\"format\":\"IDPO\",\"version\":6,"
	    "\"flags\":0,\"effects\":[]}\n",
	    0 });
	// A deflated stream that ends before the header does: its sizes, in the
	// local header and the directory, say it is 20 bytes long.
	write("cut.py",
	    "import struct, sys\n"
	    "b = bytearray(open(sys.argv[1], 'rb').read())\n"
	    "cd = struct.unpack('<I', b[-6:-2])[0]\n"
	    "b[18:22] = struct.pack('<I', 20)\n"
	    "b[cd + 20:cd + 24] = struct.pack('<I', 20)\n"
	    "open(sys.argv[1], 'wb').write(b)\n");
	make_zip("cut.zip", { "progs/player.mdl=" + data_file("player.mdl") }, "deflated");
	Running cut = start_run({ path("cut.py"), path("cut.zip") }, "", "python3");
	ASSERT_EQ(finish(cut).status, 0);
	expect_outcome(run({ "cut.zip" }), "",
	    "tevrin-flags: cut.zip:progs/player.mdl: its deflated data is corrupt or ends early\n",
	    1);
	// --check reads the skins through the stream: the missile has pixels of
	// 255, and of the fullbright colours, which QuakeSpasm makes glow.
	copy_model("missile.mdl", "holey.mdl");
	check({ { "--set", "+holey", "holey.mdl" }, "holey.mdl\t0x00004001\trocket,holey\n", 0 });
	make_zip("h.kpf", { "progs/holey.mdl=" + path("holey.mdl") }, "deflated");
	check({ { "--check", "--engine", "quakespasm", "h.kpf" },
	    "h.kpf:progs/holey.mdl\t0x00004001\trocket,holey\n"
	    "h.kpf:progs/holey.mdl\tfullbright\tquakespasm,ironwail,vkquake,qss,darkplaces,fte,"
	    "uhexen2,quakeforge,glquake,winquake,hexen2\t1,770 pixels of fullbright colours (224 to "
	    "254) in skin 0: QuakeSpasm, ironwail, vkQuake, QuakeSpasm-Spiked, DarkPlaces, FTE, "
	    "QuakeForge and WinQuake draw them glowing in the dark; GLQuake draws them lit; uHexen2 "
	    "and Hexen II draw them lit in their GL renderers\n",
	    0 });
}

TEST_F(Archive, AZipMadeByZipAndAPk3dirFolder)
{
	POSIX_ONLY("zip(1) and a shell");
	NEEDS("zip");
	ASSERT_EQ(mkdir(path("progs").c_str(), 0755), 0);
	copy_model("backpack.mdl", "progs/backpack.mdl");
	copy_model("v_spike.mdl", "progs/v_spike.mdl");
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	ASSERT_EQ(system(("cd " + dir + " && zip -q -r id1/PAK9.PK3 progs").c_str()), 0);
	// A .pk3dir is walked as the folder it is; its models are files.
	ASSERT_EQ(mkdir(path("id1/mod.pk3dir").c_str(), 0755), 0);
	copy_model("missile.mdl", "id1/mod.pk3dir/missile.mdl");
	check({ { "-r", "id1" },
	    "id1/PAK9.PK3:progs/backpack.mdl\t0x00000008\trotate\n"
	    "id1/PAK9.PK3:progs/v_spike.mdl\t0x00000088\trotate,tracer3\n"
	    "id1/mod.pk3dir/missile.mdl\t0x00000001\trocket\n",
	    0 });
	// A zip changes with --member, as a PAK does.
	expect_outcome(run({ "--set", "+holey", "id1/PAK9.PK3" }), "",
	    "tevrin-flags: id1/PAK9.PK3: is a zip archive: --set changes its models with --member\n",
	    1);
	check({ { "--set", "+holey", "-m", "*v_*", "id1/PAK9.PK3" },
	    "id1/PAK9.PK3:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n", 0 });
}

TEST_F(Archive, BrokenZipsGiveTheirErrorInBoundedTimeAndMemory)
{
	const std::string m = model("IDPO", 6, 8);
	const std::string good = zip_of(parts(m));
	write("good.zip", good);
	check({ { "good.zip" }, "good.zip:progs/a.mdl\t0x00000008\trotate\n", 0 });
	const std::string end = good.substr(good.size() - 22);
	const std::pair<std::string, std::string> broken[] = {
		// The end record cut short, or missing: a file that starts as a zip.
		{ good.substr(0, good.size() - 5),
		    "broken zip archive: it has no end of its directory" },
		{ good.substr(0, good.size() - 22),
		    "broken zip archive: it has no end of its directory" },
		// A comment that runs past the file, or one that hides the record.
		{ good.substr(0, good.size() - 2) + little_endian_16bit(10),
		    "broken zip archive: it has no end of its directory" },
		{ zip_of(parts(m, [](zip_parts &p) { p.entries = 2; })),
		    "broken zip archive: its counts disagree with its central directory" },
		{ zip_of(parts(m, [](zip_parts &p) { p.entries = 0; })), "empty zip archive" },
		{ zip_of(parts(m, [](zip_parts &p) { p.name = ""; })),
		    "broken zip archive: an entry has a name of length 0" },
		{ zip_of(parts(m, [](zip_parts &p) { p.compressed = 1 << 30; })),
		    "broken zip archive: a member runs past the end of the archive" },
		// A comment that holds an end record of its own, which ends where
		// the file does: it is the one read, and it points nowhere.
		{ good.substr(0, good.size() - 2) + little_endian_16bit(22) +
			little_endian(0x06054b50) + little_endian(0) + little_endian(0x00010001) +
			little_endian(100) + little_endian(0x7FFFFFFF) + little_endian_16bit(0),
		    "broken zip archive: its central directory lies outside the archive" },
		// An entry whose name runs past the directory.
		{ [&] {
			 std::string b = good;
			 b[good.size() - 22 - 11 - 46 + 28] = 40;
			 return b;
		 }(),
		    "broken zip archive: an entry runs past the end of its central directory" },
		// zip64 records that point outside the file.
		{ good.substr(0, good.size() - 22) + little_endian(0x07064b50) + little_endian(0) +
			little_endian(0x10000) + little_endian(0) + little_endian(1) +
			end.substr(0, 16) + little_endian(0xFFFFFFFF) + end.substr(20),
		    "broken zip archive: its zip64 end record lies outside the archive" },
	};
	write("m.mdl", m);
	for (const auto &[bytes, message] : broken) {
		SCOPED_TRACE(message);
		write("bad.zip", bytes);
		expect_outcome(run({ "bad.zip", "m.mdl" }), "m.mdl\t0x00000008\trotate\n",
		    "tevrin-flags: bad.zip: " + message + "\n", 1);
	}
	// A member's own faults: its error line, and the others reported.
	const std::pair<zip_parts, std::string> members[] = {
		{ parts(m, [](zip_parts &p) { p.method = 12; }),
		    "is compressed by method 12, which tevrin-flags does not read (it reads stored and "
		    "deflated members)" },
		{ parts(m, [](zip_parts &p) { p.flags = 1; }), "is encrypted" },
		{ parts(std::string("\x01\x02\x03 not deflate at all") + std::string(90, '\xFF'),
		      [](zip_parts &p) { p.method = 8; }),
		    "its deflated data is corrupt or ends early" },
	};
	for (const auto &[member, message] : members) {
		SCOPED_TRACE(message);
		write("bad.zip", zip_of(member));
		expect_outcome(run({ "bad.zip", "m.mdl" }), "m.mdl\t0x00000008\trotate\n",
		    "tevrin-flags: bad.zip:progs/a.mdl: " + message + "\n", 1);
	}
	// A local header that disagrees with the directory on its name.
	std::string renamed = good;
	renamed[30] = 'P';
	write("bad.zip", renamed);
	expect_outcome(run({ "bad.zip" }), "",
	    "tevrin-flags: bad.zip:progs/a.mdl: its local header disagrees with the directory\n",
	    1);
}

TEST_F(Archive, AZipBombIsReadNoFurtherThanItsHeader)
{
#if defined(TEVRIN_SANITIZED)
	GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit";
#endif
	if (getenv("TEVRIN_RUNNER") != nullptr || for_windows())
		GTEST_SKIP() << "a memory limit of the shell's";
	NEEDS("python3");
	// A model followed by 256 MiB of zeros, deflated to 256 KiB: the
	// report inflates the first bytes alone, in little time and memory.
	write("bomb.py",
	    "import sys, zipfile, zlib\n"
	    "header = open(sys.argv[2], 'rb').read()[:84]\n"
	    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
	    "    with z.open('progs/bomb.mdl', 'w', force_zip64=True) as out:\n"
	    "        out.write(header)\n"
	    "        block = bytes(1 << 20)\n"
	    "        for i in range(256):\n"
	    "            out.write(block)\n");
	Running maker = start_run({ path("bomb.py"), path("bomb.pk3"), data_file("backpack.mdl") },
	    "", "python3");
	ASSERT_EQ(finish(maker).status, 0);
	const auto start = std::chrono::steady_clock::now();
	Outcome o = run_after("ulimit -v 65536", { "bomb.pk3" });
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
	expect_outcome(o, "bomb.pk3:progs/bomb.mdl\t0x00000008\trotate\n", "", 0);
}

}  // namespace
