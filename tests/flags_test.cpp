// tevrin-flags end to end: reports of models, archives and folders, for
// people and for scripts; changes in place; and every kind of bad input.
#include "run_tevrin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "settings.h"

namespace {

// The tests compare this text in full, newline included: it must open the --help output and appear
// in the error output of a wrong command line. A change to the program's options has to be
// repeated here.
const std::string USAGE_LINE = "usage: tevrin-flags [--game quake|hexen2] [--json] [-r] FILE...\n";

// Each test lays out files in the temporary folder, runs tevrin-flags on them and compares output,
// errors and status. Status 1 goes with a file or member that failed while the others were still
// handled; status 2 goes with a wrong command line, for which nothing is handled.
class Flags : public InTempDir {
      protected:
	void SetUp() override
	{
		// Overriding SetUp replaces the base's, so it has to be called by hand. The program is
		// chosen after it, so that nothing done there can undo the choice.
		InTempDir::SetUp();
		program = tevrin_flags_path();
	}

	// The line of a model file or member, as a script reads it.
	std::string line(const std::string &name, const std::string &bytes,
	    const std::string &effects)
	{
		// The number is taken from the model's own bytes but the effect names come from the
		// caller, so a wrong naming of the bits in the program cannot also slip into the expected
		// text.
		return name + "\t" + hex(flags_of(bytes)) + "\t" + effects + "\n";
	}
};

TEST_F(Flags, ReportsTheShippedModels)
{
	std::vector<std::string> args;
	std::string expected;
	// Arguments and expected lines grow in the same loop, so the test also requires the report to
	// keep the order of the arguments.
	for (const auto &[name, effects] : SHIPPED) {
		copy_model(name, name);
		args.push_back(name);
		expected += line(name, read(name), effects);
	}
	Outcome o = run(args);
	EXPECT_EQ(o.out, expected);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

TEST_F(Flags, ReportsAnArchiveMemberByMember)
{
	std::vector<std::pair<std::string, std::string>> members;
	std::string expected;
	for (const auto &[name, effects] : SHIPPED) {
		members.push_back({ "progs/" + name, read_file(data_file(name)) });
		// The flags are read from the very bytes that go into the archive. The name gets its
		// progs/ folder in both places, since a member is reported as ARCHIVE:MEMBER with its full
		// path.
		expected += line("pak0.pak:progs/" + name, members.back().second, effects);
	}
	// Only members named .mdl, in any case, are models to report.
	members.push_back({ "sound/items/r_item1.wav", "RIFF" + std::string(100, 'w') });
	// 0x4008 is 0x4000 + 0x8, bits 14 and 3. Names are listed from the lowest bit up, hence rotate
	// before holey.
	members.push_back({ "progs/EYES.MDL", model("IDPO", 6, 0x4008) });
	expected += "pak0.pak:progs/EYES.MDL\t0x00004008\trotate,holey\n";
	write("pak0.pak", pak(members));
	check({ { "pak0.pak" }, expected, 0 });
}

TEST_F(Flags, AMemberThatIsNoModelFailsAloneAndTheOthersAreReported)
{
	// The two bad members fail for different reasons: the first four bytes of notes.mdl belong to
	// no model, while short.mdl starts with IDPO as a model does but ends right there. A good
	// model stands on either side, so stopping at the first failure would lose b.mdl.
	write("pak1.pak",
	    pak({ { "progs/a.mdl", model("IDPO", 6, 1) },
		{ "progs/notes.mdl",
		    "just some text that is long enough to hold a header, and more........" },
		{ "progs/short.mdl", "IDPO" }, { "progs/b.mdl", model("IDPO", 6, 8) } }));
	Outcome o = run({ "pak1.pak" });
	EXPECT_EQ(o.out,
	    "pak1.pak:progs/a.mdl\t0x00000001\trocket\npak1.pak:progs/b.mdl\t0x00000008\trotate\n");
	EXPECT_EQ(o.err,
	    "tevrin-flags: pak1.pak:progs/notes.mdl: not a Quake model\n"
	    "tevrin-flags: pak1.pak:progs/short.mdl: too short to be a model\n");
	EXPECT_EQ(o.status, 1);
}

TEST_F(Flags, HexenIIModelsAndTheirEffects)
{
	// A mission-pack model is named as in Hexen II whatever --game says;
	// an original one as the game given.
	write("rapo.mdl", model("RAPO", 50, 0x4208, 300));
	// 0x0300 is bits 8 and 9, which have names in Hexen II but none in Quake. The same file is
	// therefore reported as bit8,bit9 by default and as fireball,ice with --game hexen2.
	write("orig.mdl", model("IDPO", 6, 0x0300));
	check({ { "rapo.mdl", "orig.mdl" },
	    "rapo.mdl\t0x00004208\trotate,ice,holey\n"
	    "orig.mdl\t0x00000300\tbit8,bit9\n",
	    0 });
	check({ { "--game", "hexen2", "orig.mdl" }, "orig.mdl\t0x00000300\tfireball,ice\n", 0 });
	// JSON gives the flags as a decimal number: 0x4208 is 16384 + 512 + 8 = 16904.
	check({ { "--json", "rapo.mdl" },
	    "{\"file\":\"rapo.mdl\",\"member\":null,\"format\":\"RAPO\","
	    "\"version\":50,\"flags\":16904,\"effects\":[\"rotate\",\"ice\",\"holey\"]}\n",
	    0 });
}

TEST_F(Flags, JsonLinesForAnyName)
{
	POSIX_ONLY("a name that is not UTF-8, which no Windows name is");
	write("my model \xC3\xA9.mdl", model("IDPO", 6, 0x88));
	write("caf\xE9 \"1\".mdl", model("IDPO", 6, 0));
	// 0x80000001 has the top bit set: it must come out as 2147483649, not as a negative number.
	write("pak0.pak", pak({ { "progs/a b.mdl", model("IDPO", 6, 0x80000001) } }));
	check({ { "--json", "my model \xC3\xA9.mdl", "caf\xE9 \"1\".mdl", "pak0.pak" },
	    "{\"file\":\"my model \xC3\xA9.mdl\",\"member\":null,\"format\":\"IDPO\",\"version\":6,"
	    "\"flags\":136,\"effects\":[\"rotate\",\"tracer3\"]}\n"
	    "{\"file\":\"caf\\u00e9 \\\"1\\\".mdl\",\"file_bytes\":\"Y2Fm6SAiMSIubWRs\",\"member\":null,\"format\":\"IDPO\",\"version\":6,"
	    "\"flags\":0,\"effects\":[]}\n"
	    "{\"file\":\"pak0.pak\",\"member\":\"progs/a b.mdl\",\"format\":\"IDPO\",\"version\":6,"
	    "\"flags\":2147483649,\"effects\":[\"rocket\",\"bit31\"]}\n",
	    0 });
}

TEST_F(Flags, BadInputIsAnErrorForThatFileAlone)
{
	const std::string good = model("IDPO", 6, 8);
	// A directory entry is 64 bytes: a name field of 56 (here 11 characters and 45 NULs), then
	// offset and length. This one claims bytes 12 to 1012 of an archive that is only 12 + 64 = 76
	// bytes long.
	const std::string entry_outside = "progs/a.mdl" + std::string(45, '\0') +
	    little_endian(12) + little_endian(1000);
	// The name fills all 56 bytes and leaves no room for a NUL. Its offset and length are
	// harmless, so only the name can be the cause of the error.
	const std::string no_nul = std::string(56, 'n') + little_endian(12) + little_endian(0);
	// Each archive breaks one rule and keeps those tested beside it. A directory length of 100 is
	// one entry and 36 bytes over. The offset 0xFFFFFFC0 plus the length 64 is exactly 2^32, which
	// wraps to 0 in 32 bits, so a bounds check summed in that width would accept it. The offset 4
	// points into the 12-byte header.
	const std::pair<std::string, std::string> cases[] = {
		{ model("IDPO", 6, 8, 83), "too short to be a model" },
		{ "ID", "too short to be a model" },
		{ "", "too short to be a model" },
		{ model("IDSP", 6, 8), "not a Quake model" },
		{ model("IDPO", 7, 8), "not a Quake model: IDPO of version 7" },
		{ model("RAPO", 6, 8), "not a Quake model: RAPO of version 6" },
		{ "PACK" + little_endian(12) + little_endian(0), "empty PAK archive" },
		{ "PACK\x0c", "too short to be a PAK archive" },
		{ "PACK" + little_endian(12) + little_endian(100) + std::string(100, '\0'),
		    "bad PAK directory: its length, 100, is not a whole number of 64-byte entries" },
		{ "PACK" + little_endian(12) + little_endian(64),
		    "bad PAK directory: it lies outside the archive" },
		{ "PACK" + little_endian(0xFFFFFFC0) + little_endian(64) + std::string(64, '\0'),
		    "bad PAK directory: it lies outside the archive" },
		{ "PACK" + little_endian(4) + little_endian(64) + std::string(64, '\0'),
		    "bad PAK directory: it starts inside the archive's header" },
		{ "PACK" + little_endian(12) + little_endian(64) + entry_outside,
		    "bad PAK directory: entry 1 lies outside the archive" },
		{ "PACK" + little_endian(12) + little_endian(64) + no_nul,
		    "bad PAK directory: the name of entry 1 has no end" },
	};
	write("good.mdl", good);
	for (const auto &[bytes, message] : cases) {
		write("bad.mdl", bytes);
		SCOPED_TRACE(message);
		// The good file comes after the bad one: its line shows that the run went on, while the
		// status still tells of the failure.
		Outcome o = run({ "bad.mdl", "good.mdl" });
		EXPECT_EQ(o.out, "good.mdl\t0x00000008\trotate\n");
		EXPECT_EQ(o.err, "tevrin-flags: bad.mdl: " + message + "\n");
		EXPECT_EQ(o.status, 1);
	}
}

TEST_F(Flags, FilesThatCannotBeOpenedAndFolders)
{
	POSIX_ONLY("a FIFO");
	ASSERT_EQ(mkdir(path("models").c_str(), 0755), 0);
	// Nothing ever writes to this FIFO, so a program that simply opened it for reading would wait
	// forever. It has to see what kind of file it is first.
	ASSERT_EQ(mkfifo(path("pipe.mdl").c_str(), 0644), 0);
	expect_outcome(run({ "missing.mdl", "models", "pipe.mdl" }), "",
	    "tevrin-flags: missing.mdl: No such file or directory\n"
	    "tevrin-flags: models: is a folder (-r reports the models below it)\n"
	    "tevrin-flags: pipe.mdl: is not a regular file\n",
	    1);
}

TEST_F(Flags, AnEmptyNameIsNamedInItsMessage)
{
	// A script whose variable is empty sees which argument failed.
	const std::vector<std::vector<std::string>> cases = { { "" }, { "--json", "-r", "" },
		{ "--set", "rotate", "" }, { "--check", "" } };
	// The empty name must be refused in each mode: plain report, recursive walk, --set and
	// --check.
	for (const auto &args : cases) {
		SCOPED_TRACE(shown(args));
		const Outcome o = run(args);
		EXPECT_EQ(o.status, 1);
		// Searching backwards from position 0 can match only at the start, so this tests a prefix.
		// The empty name stands between the two colons; the system's wording after it is compared
		// only outside Windows.
		EXPECT_EQ(o.err.rfind("tevrin-flags: : ", 0), 0u) << o.err;
		if (!for_windows()) {
			EXPECT_EQ(o.err, "tevrin-flags: : No such file or directory\n");
		}
	}
}

TEST_F(Flags, FoldersWalkedInTheByteOrderOfTheirPaths)
{
	for (const char *folder : { "id1", "id1/progs", "id1/progs/sub" })
		ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	// The expected order comes from comparing whole paths byte by byte: '.' (0x2E) sorts before
	// '/' (0x2F), so progs.mdl precedes everything in progs/, and 'A' sorts before 'b'. The files
	// are created in another order.
	write("id1/progs/b.mdl", model("IDPO", 6, 2));
	write("id1/progs/A.MDL", model("IDPO", 6, 1));
	write("id1/progs/sub/c.mdl", model("IDPO", 6, 4));
	write("id1/progs/readme.txt", "not looked at");
	write("id1/progs.mdl", model("IDPO", 6, 8));
	write("id1/pak0.PAK", pak({ { "progs/d.mdl", model("IDPO", 6, 16) } }));
	// Windows names the files below a folder with its own separator.
	check({ { "-r", "id1" },
	    "id1/pak0.PAK:progs/d.mdl\t0x00000010\ttracer\n"
	    "id1/progs.mdl\t0x00000008\trotate\n"
	    "id1/progs/A.MDL\t0x00000001\trocket\n"
	    "id1/progs/b.mdl\t0x00000002\tgrenade\n"
	    "id1/progs/sub/c.mdl\t0x00000004\tgib\n",
	    0,
	    "id1\\pak0.PAK:progs/d.mdl\t0x00000010\ttracer\n"
	    "id1\\progs.mdl\t0x00000008\trotate\n"
	    "id1\\progs\\A.MDL\t0x00000001\trocket\n"
	    "id1\\progs\\b.mdl\t0x00000002\tgrenade\n"
	    "id1\\progs\\sub\\c.mdl\t0x00000004\tgib\n" });
	// A file given with -r is reported as any file.
	check({ { "--recursive", "id1/progs.mdl" }, "id1/progs.mdl\t0x00000008\trotate\n", 0 });
}

TEST_F(Flags, AWalkReadsLinksToFilesAndFollowsNoLinkToAFolder)
{
	POSIX_ONLY("symbolic links");
	for (const char *folder : { "id1", "elsewhere" })
		ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	write("elsewhere/e.mdl", model("IDPO", 6, 32));
	// A relative link target is resolved from the folder that holds the link, hence the "../".
	ASSERT_EQ(symlink("../elsewhere/e.mdl", path("id1/link.mdl").c_str()), 0);
	// Following this link would report e.mdl a second time, as id1/folder/e.mdl.
	ASSERT_EQ(symlink("../elsewhere", path("id1/folder").c_str()), 0);
	// This link leads to the parent of id1, so a walk that followed it would come back to id1 and
	// go round in a loop.
	ASSERT_EQ(symlink("..", path("id1/up").c_str()), 0);
	// The name alone makes this a file to report, so a dangling link is an error and not passed
	// over.
	ASSERT_EQ(symlink("nowhere.mdl", path("id1/broken.mdl").c_str()), 0);
	Outcome o = run({ "-r", "id1" });
	EXPECT_EQ(o.out, "id1/link.mdl\t0x00000020\tzomgib\n");
	EXPECT_EQ(o.err, "tevrin-flags: id1/broken.mdl: No such file or directory\n");
	EXPECT_EQ(o.status, 1);
}

TEST_F(Flags, ColumnsAlignedOnATerminal)
{
	POSIX_ONLY("a pseudo-terminal from script(1)");
	NEEDS("script");
	// script gives the program a terminal as its output; -e passes on its exit status, which is
	// checked below. The names are padded to the longest, 15 characters, plus two spaces, and the
	// terminal turns each newline into \r\n.
	write("a.mdl", model("IDPO", 6, 8));
	write("longer name.mdl", model("IDPO", 6, 0x4001));
	// The shell's $0 is the program under test.
	Outcome o = run_after("exec script -qec \"\\\"$0\\\" a.mdl 'longer name.mdl'\" /dev/null",
	    {});
	EXPECT_EQ(o.out,
	    "a.mdl            0x00000008  rotate\r\n"
	    "longer name.mdl  0x00004001  rocket,holey\r\n");
	EXPECT_EQ(o.status, 0);
}

TEST_F(Flags, SetChangesTheFlagsFieldAloneInPlace)
{
	copy_model("player.mdl", "m.mdl");
	const std::string original = read("m.mdl");
	// Each step starts from the value the previous one left, so their order matters. Signed names
	// change single bits: 0x4008 without rotate (0x8) and with tracer (0x10) gives 0x4010. An
	// expression without signs replaces the whole value, as 136 does with 0x88.
	const std::tuple<std::string, uint32_t, std::string> steps[] = {
		{ "rotate", 0x8, "rotate" },
		{ "+holey", 0x4008, "rotate,holey" },
		{ "-rotate,+tracer", 0x4010, "tracer,holey" },
		{ "136", 0x88, "rotate,tracer3" },
		{ "0x80000000", 0x80000000, "bit31" },
		{ "+bit1,-bit31", 0x2, "grenade" },
		{ "0", 0, "-" },
	};
	for (const auto &[expression, flags, effects] : steps) {
		SCOPED_TRACE(expression);
		check({ { "--set", expression, "m.mdl" },
		    "m.mdl\t" + hex(flags) + "\t" + effects + "\n", 0 });
		const std::string now = read("m.mdl");
		EXPECT_EQ(flags_of(now), flags);
		// Only bytes 76 to 79 change.
		ASSERT_EQ(now.size(), original.size());
		// The size is asserted before this because substr throws when its start lies past the end.
		EXPECT_EQ(now.substr(0, 76), original.substr(0, 76));
		EXPECT_EQ(now.substr(80), original.substr(80));
	}
	// The last step left 0, so +holey gives 0x4000 = 16384 alone. This also covers the --set=VALUE
	// spelling.
	check({ { "--json", "--set=+holey", "m.mdl" },
	    "{\"file\":\"m.mdl\",\"member\":null,\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":16384,\"effects\":[\"holey\"]}\n",
	    0 });
}

TEST_F(Flags, SetKeepsTheFileItselfItsModeAndItsLinks)
{
	POSIX_ONLY("modes and links");
	write("m.mdl", model("IDPO", 6, 0));
	ASSERT_EQ(chmod(path("m.mdl").c_str(), 0640), 0);
	// A second hard link shows whether the file is written in place: replacing it by a renamed
	// copy would leave hard.mdl with the old flags, change the inode and lower the link count to
	// 1.
	ASSERT_EQ(link(path("m.mdl").c_str(), path("hard.mdl").c_str()), 0);
	ASSERT_EQ(symlink("m.mdl", path("soft.mdl").c_str()), 0);
	struct stat before, after;
	ASSERT_EQ(stat(path("m.mdl").c_str(), &before), 0);
	check({ { "--set", "rotate", "soft.mdl" }, "soft.mdl\t0x00000008\trotate\n", 0 });
	ASSERT_EQ(stat(path("m.mdl").c_str(), &after), 0);
	EXPECT_EQ(after.st_ino, before.st_ino);
	EXPECT_EQ(after.st_mode, before.st_mode);
	EXPECT_EQ(after.st_nlink, 2u);
	EXPECT_EQ(flags_of(read("hard.mdl")), 8u);
	EXPECT_TRUE(std::filesystem::is_symlink(path("soft.mdl")));
	// The exact listing also proves that no temporary file stays behind.
	EXPECT_EQ(listing(), (std::vector<std::string>{ "hard.mdl", "m.mdl", "soft.mdl" }));
}

TEST_F(Flags, SetWritesNothingItNeedNot)
{
	// A usage error writes nothing at all; a value that stays is not written
	// again, so the file keeps its time.
	POSIX_ONLY("modification times");
	write("m.mdl", model("IDPO", 6, 8));
	write("n.mdl", model("IDPO", 6, 0));
	// Both times, of access and of modification, are set far in the past, so that any write would
	// visibly move the modification time.
	const struct timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
	for (const char *name : { "m.mdl", "n.mdl" })
		ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), old, 0), 0);
	// The wrong command lines: an unknown name after a valid one, an empty expression, a Hexen II
	// name without --game hexen2, and --set together with -r. In the first, rotate must not reach
	// n.mdl before spin is refused.
	for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
		 { "--set", "rotate,spin", "m.mdl", "n.mdl" }, { "--set", "", "m.mdl" },
		 { "--set", "ice", "m.mdl" }, { "--set", "+holey", "-r", "m.mdl" } }) {
		Outcome o = run(args);
		EXPECT_EQ(o.status, 2) << shown(args);
		EXPECT_EQ(o.out, "");
		EXPECT_NE(o.err.find(USAGE_LINE), std::string::npos) << o.err;
	}
	// Bit 3 is already set, so the result equals the old value: the model is reported as usual but
	// its file must not be touched.
	check({ { "--set", "+rotate", "m.mdl" }, "m.mdl\t0x00000008\trotate\n", 0 });
	for (const char *name : { "m.mdl", "n.mdl" }) {
		struct stat st;
		ASSERT_EQ(stat(path(name).c_str(), &st), 0);
		EXPECT_EQ(st.st_mtime, 1000000000) << name;
	}
	EXPECT_EQ(flags_of(read("m.mdl")), 8u);
	EXPECT_EQ(flags_of(read("n.mdl")), 0u);
}

TEST_F(Flags, SetRefusesArchivesFoldersAndWhatMayNotBeWritten)
{
	write("pak0.pak", pak({ { "progs/a.mdl", model("IDPO", 6, 0) } }));
	const std::string archive = read("pak0.pak");
	ASSERT_EQ(mkdir(path("progs").c_str(), 0755), 0);
	write("text.mdl", "plain text, with no model in it at all, not even a header; none.......");
	write("m.mdl", model("IDPO", 6, 0));
	// The model to change comes last, so its new flags show that the three refusals before it did
	// not stop the run.
	expect_outcome(run({ "--set", "rotate", "pak0.pak", "progs", "text.mdl", "m.mdl" }),
	    "m.mdl\t0x00000008\trotate\n",
	    "tevrin-flags: pak0.pak: is a PAK archive: --set changes its models with --member\n"
	    "tevrin-flags: progs: is a folder: --set changes model files only\n"
	    "tevrin-flags: text.mdl: not a Quake model\n",
	    1);
	EXPECT_EQ(read("pak0.pak"), archive);

	write("ro.mdl", model("IDPO", 6, 0));
	// A skip leaves the test here, so the checks above have already run even where a file cannot
	// be protected.
	if (for_windows() || !make_unwritable("ro.mdl"))
		GTEST_SKIP() << "this file system cannot refuse root a write";
	// Root is not bound by permission bits, so the refusal it meets is EPERM, where another user
	// gets EACCES.
	expect_outcome(run({ "--set", "rotate", "ro.mdl" }), "",
	    std::string("tevrin-flags: ro.mdl: ") + strerror(geteuid() == 0 ? EPERM : EACCES) +
		"\n",
	    1);
	EXPECT_EQ(flags_of(read("ro.mdl")), 0u);
}

TEST_F(Flags, HelpVersionAndUsageErrors)
{
	Outcome o = run({ "--help" });
	EXPECT_EQ(o.out.rfind(USAGE_LINE, 0), 0u);
	// The help must list the effects by bit number; the leading newline ties the match to the
	// start of a row.
	EXPECT_NE(o.out.find("\n  14   holey "), std::string::npos);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
	check({ { "--version" }, std::string("tevrin-flags ") + TEVRIN_VERSION + "\n", 0 });
	const std::pair<std::vector<std::string>, std::string> errors[] = {
		{ {}, "no FILE given" },
		{ { "--json" }, "no FILE given" },
		{ { "--frobnicate", "a.mdl" }, "unrecognized option '--frobnicate'" },
		{ { "-x", "a.mdl" }, "invalid option -- 'x'" },
		{ { "--game", "doom", "a.mdl" }, "invalid game 'doom': quake or hexen2" },
	};
	for (const auto &[args, message] : errors) {
		o = run(args);
		EXPECT_EQ(o.out, "");
		// The message comes first and the usage line right after it; whatever follows them is not
		// compared.
		EXPECT_EQ(o.err.rfind("tevrin-flags: " + message + "\n" + USAGE_LINE, 0), 0u)
		    << o.err;
		EXPECT_EQ(o.status, 2);
	}
	// After "--" every argument is a file.
	write("-r", model("IDPO", 6, 8));
	// Without the "--" this name would be taken as the option -r, and no file would be left.
	check({ { "--", "-r" }, "-r\t0x00000008\trotate\n", 0 });
}

}  // namespace
