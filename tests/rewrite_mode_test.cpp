// Rewrite mode end to end: input model, output model, flag number.
#include "messages.h"
#include "run_tevrin.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using RewriteMode = InTempDir;

const std::string REAL_MODELS[] = { "bolt.mdl", "missile.mdl", "backpack.mdl", "k_spike.mdl",
	"v_spike.mdl", "player.mdl" };

TEST_F(RewriteMode, ChangesByte76AloneInRealModels)
{
	for (const auto &model : REAL_MODELS) {
		copy_model(model, "in.mdl");
		const std::string input = read("in.mdl");
		for (int flag : { 0, 1, 8, 128 }) {
			check({ { "in.mdl", "out.mdl", std::to_string(flag) },
			    writing("OUT.MDL", flag), 0 });
			EXPECT_EQ(read("out.mdl"),
			    with_flag(input, static_cast<unsigned char>(flag)))
			    << model << " " << flag;
			EXPECT_EQ(read("in.mdl"), input) << model;
		}
	}
}

TEST_F(RewriteMode, CopiesEveryOtherByteWhateverTheInput)
{
	std::string high_bits_set = fake_model(100, 0);
	high_bits_set[77] = 1;
	high_bits_set[78] = 2;
	high_bits_set[79] = 3;
	const struct {
		std::string input;
		bool has_flag;
	} inputs[] = {
		{ "", false }, { fake_model(1, 0), false }, { fake_model(76, 0), false },
		{ fake_model(77, 3), true },  // its last byte is the one replaced
		{ fake_model(78, 3), true }, { fake_model(4096, 3), true },
		{ fake_model(128 * 1024 + 1, 3), true }, { fake_model(1000003, 3), true },
		{ high_bits_set, true },  // bytes 77 to 79 are copied
		{ fake_model(300, 16), true },  // already holds the flag
	};
	for (const auto &[input, has_flag] : inputs) {
		write("in.mdl", input);
		check({ { "in.mdl", "out.mdl", "16" }, has_flag ? writing("OUT.MDL", 16) : "", 0 });
		EXPECT_EQ(read("out.mdl"), has_flag ? with_flag(input, 16) : input) << input.size();
	}
}

TEST_F(RewriteMode, FlagTextsThatConvertToValidValues)
{
	copy_model("bolt.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	const std::pair<std::string, int> cases[] = {
		{ "+8", 8 },
		{ "08", 8 },
		{ "8abc", 8 },
		{ " \t8.9", 8 },
		{ "65544", 8 },
		{ "4294967304", 8 },
		{ "-65528", 8 },
		{ "", 0 },
		{ "abc", 0 },
		{ "-", 0 },
		{ "+ 8", 0 },
		{ "--8", 0 },
		{ "0x10", 0 },
		{ "65536", 0 },
		{ "-0", 0 },
	};
	for (const auto &[text, flag] : cases) {
		check({ { "in.mdl", "out.mdl", text }, writing("OUT.MDL", flag), 0 });
		EXPECT_EQ(read("out.mdl"), with_flag(input, static_cast<unsigned char>(flag)))
		    << text;
	}
}

TEST_F(RewriteMode, ExistingOutputIsWrittenAnew)
{
	copy_model("k_spike.mdl", "in.mdl");
	write("out.mdl", std::string(1 << 20, 'x'));
	check({ { "in.mdl", "out.mdl", "4" }, writing("OUT.MDL", 4), 0 });
	EXPECT_EQ(read("out.mdl"), with_flag(read("in.mdl"), 4));
}

TEST_F(RewriteMode, InputNameIsFreeAndUsedAsTyped)
{
	// The input needs neither the length nor the extension of a model name;
	// the output is created under its name as typed. Windows finds a file
	// whatever the case.
	copy_model("missile.mdl", "a_rather_long_name.bak");
	check({ { "a_rather_long_name.bak", "Out.Mdl", "2" }, writing("OUT.MDL", 2), 0 });
	EXPECT_EQ(listing(), (std::vector<std::string>{ "Out.Mdl", "a_rather_long_name.bak" }));
	EXPECT_EQ(read("Out.Mdl"), with_flag(read("a_rather_long_name.bak"), 2));
	check({ { "A_Rather_Long_Name.bak", "x.mdl", "2" },
	    could_not_open("A_Rather_Long_Name.bak"), 1, writing("X.MDL", 2), 0 });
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
	check({ { "in.mdl", "out.mdl", "64" }, writing("OUT.MDL", 64), 0 });
	feeder.join();
	reader.join();
	EXPECT_EQ(output, with_flag(input, 64));
}

TEST_F(RewriteMode, SameBytesAsTheReferenceBuild)
{
	// The Windows build must write the very same models as this one.
	if (!for_windows())
		GTEST_SKIP() << "compares the Windows build with this one";
	for (const auto &model : REAL_MODELS) {
		copy_model(model, "in.mdl");
		for (const std::string flag : { "0", "16", "128" }) {
			Outcome mine = run({ "in.mdl", "out.mdl", flag });
			const std::string written = read("out.mdl");
			Running reference = start_run({ "in.mdl", "ref.mdl", flag }, "",
			    TEVRIN_NATIVE);
			Outcome theirs = finish(reference);
			EXPECT_EQ(mine.status, 0);
			EXPECT_EQ(theirs.status, 0);
			EXPECT_EQ(written, read("ref.mdl")) << model << " " << flag;
		}
	}
}

}  // namespace
