// Rewrite mode end to end: input model, output model, flag number.
#include "run_tevrin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string writing(const std::string &name, int flag)
{
	return "\n  Writing \"" + name + "\" with Flag: " + std::to_string(flag) + "\n";
}

std::string with_flag(std::string bytes, unsigned char flag)
{
	bytes[76] = static_cast<char>(flag);
	return bytes;
}

const std::string SAME_NAMES = "\nFilename1 and Filename2 CONNOT be the same\n";
const std::string INVALID_FLAG = "\nNot a Valid Flag Value\n" + FLAG_TABLE;

using RewriteMode = InTempDir;

TEST_F(RewriteMode, ChangesByte76AloneInRealModels)
{
	const std::string models[] = { "bolt.mdl", "missile.mdl", "backpack.mdl",
		"k_spike.mdl", "v_spike.mdl", "player.mdl" };
	for (const auto &model : models) {
		copy_model(model, "in.mdl");
		const std::string input = read("in.mdl");
		for (int flag : { 0, 1, 8, 128 }) {
			Outcome o = run({ "in.mdl", "out.mdl", std::to_string(flag) });
			EXPECT_EQ(o.out, writing("OUT.MDL", flag)) << model;
			EXPECT_EQ(o.err, "");
			EXPECT_EQ(o.status, 0) << model;
			EXPECT_EQ(read("out.mdl"), with_flag(input, static_cast<unsigned char>(flag)))
			    << model << " " << flag;
			EXPECT_EQ(read("in.mdl"), input) << model;
		}
	}
}

TEST_F(RewriteMode, CopiesEveryOtherByteWhateverTheLength)
{
	const struct {
		size_t size;
		bool has_flag;
	} cases[] = {
		{ 0, false }, { 1, false }, { 76, false }, { 77, true }, { 78, true },
		{ 80, true }, { 4096, true }, { 128 * 1024 + 1, true }, { 1000003, true },
	};
	for (const auto &c : cases) {
		const std::string input = fake_model(c.size, 3);
		write("in.mdl", input);
		Outcome o = run({ "in.mdl", "out.mdl", "16" });
		EXPECT_EQ(o.out, c.has_flag ? writing("OUT.MDL", 16) : "") << c.size;
		EXPECT_EQ(o.status, 0) << c.size;
		EXPECT_EQ(read("out.mdl"), c.has_flag ? with_flag(input, 16) : input) << c.size;
	}
}

TEST_F(RewriteMode, FlagsFieldAboveItsLowByteIsCopied)
{
	std::string input = fake_model(100, 0);
	input[77] = 1;
	input[78] = 2;
	input[79] = 3;
	write("in.mdl", input);
	ASSERT_EQ(run({ "in.mdl", "out.mdl", "2" }).status, 0);
	EXPECT_EQ(read("out.mdl"), with_flag(input, 2));
}

TEST_F(RewriteMode, SameFlagStillWritesAndReports)
{
	copy_model("backpack.mdl", "in.mdl");
	Outcome o = run({ "in.mdl", "out.mdl", "8" });
	EXPECT_EQ(o.out, writing("OUT.MDL", 8));
	EXPECT_EQ(read("out.mdl"), read("in.mdl"));
}

TEST_F(RewriteMode, FlagTextsThatConvertToValidValues)
{
	copy_model("bolt.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	const std::pair<std::string, int> cases[] = {
		{ "+8", 8 }, { "08", 8 }, { "8abc", 8 }, { " \t8.9", 8 },
		{ "65544", 8 }, { "4294967304", 8 }, { "-65528", 8 },
		{ "", 0 }, { "abc", 0 }, { "-", 0 }, { "+ 8", 0 }, { "--8", 0 },
		{ "0x10", 0 }, { "65536", 0 }, { "-0", 0 },
	};
	for (const auto &[text, flag] : cases) {
		Outcome o = run({ "in.mdl", "out.mdl", text });
		EXPECT_EQ(o.out, writing("OUT.MDL", flag)) << '"' << text << '"';
		EXPECT_EQ(o.status, 0);
		EXPECT_EQ(read("out.mdl"), with_flag(input, static_cast<unsigned char>(flag)));
	}
}

TEST_F(RewriteMode, InvalidFlagValuesAreRefusedWithTheTable)
{
	copy_model("bolt.mdl", "in.mdl");
	for (const std::string text : { "3", "255", "256", "264", "-8", "32768", "65535", "9" }) {
		Outcome o = run({ "in.mdl", "out.mdl", text });
		EXPECT_EQ(o.out, INVALID_FLAG) << text;
		EXPECT_EQ(o.status, 1) << text;
	}
	EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
}

TEST_F(RewriteMode, RefusalsLeaveAnExistingOutputUntouched)
{
	copy_model("bolt.mdl", "in.mdl");
	write("out.mdl", "keep me");
	EXPECT_EQ(run({ "in.mdl", "out.mdl", "3" }).status, 1);
	EXPECT_EQ(read("out.mdl"), "keep me");
	EXPECT_EQ(run({ "in.mdl", "out.mdx", "8" }).status, 1);
	EXPECT_EQ(run({ "missing.mdl", "out.mdl", "8" }).status, 1);
	EXPECT_EQ(read("out.mdl"), "keep me");
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "out.mdl" }));
}

TEST_F(RewriteMode, ExistingOutputIsEmptiedAndWritten)
{
	copy_model("k_spike.mdl", "in.mdl");
	write("out.mdl", std::string(1 << 20, 'x'));
	ASSERT_EQ(run({ "in.mdl", "out.mdl", "4" }).status, 0);
	EXPECT_EQ(read("out.mdl"), with_flag(read("in.mdl"), 4));
}

TEST_F(RewriteMode, OutputNameRules)
{
	copy_model("bolt.mdl", "in.mdl");
	// Refused before the input is opened or the flag looked at.
	Outcome o = run({ "missing.mdl", "OUT.TXT", "3" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Extension: \".TXT\"\n" + BAD_EXTENSION_TAIL);
	EXPECT_EQ(o.status, 1);
	o = run({ "in.mdl", "ABCDEFGHI.MDL", "8" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Format \"ABCDEFGHI.MDL\"\n"
	    "      Filename Format should be \"88888888.333\"\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
}

TEST_F(RewriteMode, InputNameIsFreeAndUsedAsTyped)
{
	// The input needs neither the length nor the extension of a model name.
	copy_model("missile.mdl", "a_rather_long_name.bak");
	Outcome o = run({ "a_rather_long_name.bak", "Out.Mdl", "2" });
	EXPECT_EQ(o.out, writing("OUT.MDL", 2));
	EXPECT_EQ(o.status, 0);
	// Created under the name as typed.
	EXPECT_EQ(listing(), (std::vector<std::string>{ "Out.Mdl", "a_rather_long_name.bak" }));
	EXPECT_EQ(read("Out.Mdl"), with_flag(read("a_rather_long_name.bak"), 2));

	o = run({ "A_Rather_Long_Name.bak", "x.mdl", "2" });
	if (for_windows()) {
		EXPECT_EQ(o.out, writing("X.MDL", 2));
		EXPECT_EQ(o.status, 0);
	} else {
		EXPECT_EQ(o.out, "\nTevrin could NOT open \"A_Rather_Long_Name.bak\"\n");
		EXPECT_EQ(o.status, 1);
	}
}

TEST_F(RewriteMode, MissingInputIsReportedBeforeFlagAndNames)
{
	Outcome o = run({ "gone.mdl", "GONE.MDL", "3" });
	EXPECT_EQ(o.out, "\nTevrin could NOT open \"gone.mdl\"\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_TRUE(listing().empty());
}

TEST_F(RewriteMode, SameNameIsRefusedBeforeTheFlag)
{
	copy_model("bolt.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	for (const std::string flag : { "8", "3" }) {
		Outcome o = run({ "in.mdl", "IN.MDL", flag });
		EXPECT_EQ(o.out, SAME_NAMES) << flag;
		EXPECT_EQ(o.status, 1);
		o = run({ "in.mdl", "in.mdl", flag });
		EXPECT_EQ(o.out, SAME_NAMES) << flag;
	}
	EXPECT_EQ(read("in.mdl"), input);
}

TEST_F(RewriteMode, OneFileUnderTwoNamesIsRefusedAsTheSameName)
{
	ASSERT_EQ(mkdir(path("m").c_str(), 0755), 0);
	copy_model("backpack.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	ASSERT_EQ(link(path("in.mdl").c_str(), path("hard.mdl").c_str()), 0);
	ASSERT_EQ(symlink("in.mdl", path("soft.mdl").c_str()), 0);
	ASSERT_EQ(symlink("../in.mdl", path("m/s.mdl").c_str()), 0);
	const std::vector<std::string> outputs = {
		"./in.mdl", "hard.mdl", "soft.mdl", "m/../in.mdl", "m/s.mdl",
	};
	for (const auto &output : outputs) {
		for (const std::string flag : { "16", "3" }) {
			Outcome o = run({ "in.mdl", output, flag });
			EXPECT_EQ(o.out, SAME_NAMES) << output;
			EXPECT_EQ(o.status, 1) << output;
		}
	}
	// The same from the other side: the input under another path.
	Outcome o = run({ "./hard.mdl", "in.mdl", "8" });
	EXPECT_EQ(o.out, SAME_NAMES);
	EXPECT_EQ(read("in.mdl"), input);
}

TEST_F(RewriteMode, OutputThatCannotBeCreated)
{
	copy_model("bolt.mdl", "in.mdl");
	Outcome o = run({ "in.mdl", "no/out.mdl", "8" });
	EXPECT_EQ(o.out, "\nTevrin could NOT open \"NO/OUT.MDL\"\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
}

TEST_F(RewriteMode, InputThatCannotBeReadLeavesNoOutput)
{
	ASSERT_EQ(mkdir(path("d.mdl").c_str(), 0755), 0);
	Outcome o = run({ "d.mdl", "out.mdl", "8" });
	EXPECT_EQ(o.out, for_windows() ? "\nTevrin could NOT open \"d.mdl\"\n" :
	    "\nTevrin could NOT read \"d.mdl\"\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(listing(), std::vector<std::string>{ "d.mdl" });
}

TEST_F(RewriteMode, InputAndOutputThroughPipes)
{
	// Neither end can be copied by the kernel file to file: the rewrite reads
	// and writes, with the same result.
	POSIX_ONLY("FIFOs");
	ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
	ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
	ASSERT_EQ(symlink("pipe", path("out.mdl").c_str()), 0);
	const std::string input = fake_model(300 * 1024 + 7, 0);
	std::thread feeder([&] { write_file(path("in.mdl"), input); });
	std::string output;
	std::thread reader([&] { output = read_file(path("pipe")); });
	Outcome o = run({ "in.mdl", "out.mdl", "64" });
	feeder.join();
	reader.join();
	EXPECT_EQ(o.out, writing("OUT.MDL", 64));
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(output, with_flag(input, 64));
}

TEST_F(RewriteMode, FullDiskIsReportedAndTheDeviceLeftAlone)
{
	POSIX_ONLY("/dev/full");
	copy_model("player.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	ASSERT_EQ(symlink("/dev/full", path("full.mdl").c_str()), 0);
	Outcome o = run({ "in.mdl", "full.mdl", "8" });
	EXPECT_EQ(o.out, writing("FULL.MDL", 8) + "\nTevrin could NOT write \"FULL.MDL\"\n");
	EXPECT_EQ(o.status, 255);
	EXPECT_EQ(read("in.mdl"), input);
	struct stat st;
	EXPECT_EQ(lstat(path("full.mdl").c_str(), &st), 0);
	EXPECT_EQ(stat("/dev/full", &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(RewriteMode, WriteFailureRemovesTheIncompleteModel)
{
	// A file size limit of 10 blocks of 512 bytes makes the writes past
	// 5120 bytes fail, as on a full disk, but on a regular file.
	POSIX_ONLY("a file size limit set by the shell");
	copy_model("player.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	const char *tevrin = getenv("TEVRIN");
	ASSERT_NE(tevrin, nullptr);
	Outcome o = finish(start_run({ "-c", "ulimit -f 10; trap '' XFSZ; exec \"$0\" \"$@\"",
	    tevrin, "in.mdl", "out.mdl", "8" }, "", "/bin/sh"));
	EXPECT_EQ(o.out, writing("OUT.MDL", 8) + "\nTevrin could NOT write \"OUT.MDL\"\n");
	EXPECT_EQ(o.status, 255);
	EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
	EXPECT_EQ(read("in.mdl"), input);
}

TEST_F(RewriteMode, SameBytesAsTheReferenceBuild)
{
	// The Windows build must write the very same models as this one.
	if (!for_windows())
		GTEST_SKIP() << "compares the Windows build with this one";
	const char *reference = TEVRIN_NATIVE;
	const std::string models[] = { "bolt.mdl", "missile.mdl", "backpack.mdl",
		"k_spike.mdl", "v_spike.mdl", "player.mdl" };
	for (const auto &model : models) {
		copy_model(model, "in.mdl");
		for (const std::string flag : { "0", "16", "128" }) {
			Outcome mine = run({ "in.mdl", "out.mdl", flag });
			const std::string written = read("out.mdl");
			Outcome theirs = finish(start_run({ "in.mdl", "ref.mdl", flag }, "", reference));
			EXPECT_EQ(mine.status, 0);
			EXPECT_EQ(theirs.status, 0);
			EXPECT_EQ(written, read("ref.mdl")) << model << " " << flag;
		}
	}
}

}  // namespace
