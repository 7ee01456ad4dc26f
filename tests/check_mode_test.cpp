// Check mode end to end: one model name, its flag byte reported.
#include "run_tevrin.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string report(const std::string &name, int flag)
{
	return "\n   FILE: \"" + name + "\" is set with a Flag Value of: " +
	    std::to_string(flag) + "\n";
}

using CheckMode = InTempDir;

TEST_F(CheckMode, ReportsTheFlagByteOfRealModels)
{
	const std::pair<std::string, int> models[] = {
		{ "bolt.mdl", 0 }, { "missile.mdl", 1 }, { "backpack.mdl", 8 },
		{ "k_spike.mdl", 64 }, { "v_spike.mdl", 136 }, { "player.mdl", 0 },
	};
	for (const auto &[model, flag] : models) {
		copy_model(model, model);
		Outcome o = run({ model });
		std::string upper = model;
		for (char &c : upper)
			c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
		EXPECT_EQ(o.out, report(upper, flag)) << model;
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(o.status, 0) << model;
		EXPECT_EQ(read(model), read_file(data_file(model))) << model;
	}
}

TEST_F(CheckMode, ReportsByte76AsAnUnsignedNumber)
{
	const struct {
		std::string bytes;
		int flag;
	} cases[] = {
		{ fake_model(200, 8), 8 },
		{ fake_model(200, 128), 128 },
		{ fake_model(200, 255), 255 },
		{ fake_model(200, 9), 9 },
		{ fake_model(77, 16), 16 },	// byte 76 is the last one
	};
	for (const auto &c : cases) {
		write("M.MDL", c.bytes);
		Outcome o = run({ "M.MDL" });
		EXPECT_EQ(o.out, report("M.MDL", c.flag)) << c.flag;
		EXPECT_EQ(o.status, 0);
	}
}

TEST_F(CheckMode, ReadsTheLowByteOfTheFlagsFieldAlone)
{
	std::string bytes = fake_model(100, 8);
	bytes[77] = 1;
	bytes[78] = 2;
	bytes[79] = '\xFF';
	write("M.MDL", bytes);
	EXPECT_EQ(run({ "M.MDL" }).out, report("M.MDL", 8));
}

TEST_F(CheckMode, ShowsTheNameUpperCasedAndOpensItAsTyped)
{
	// On a file system that tells case apart, the file the user typed is the
	// one opened; the message speaks of it the DOS way.
	copy_model("backpack.mdl", "Back.Mdl");
	Outcome o = run({ "Back.Mdl" });
	EXPECT_EQ(o.out, report("BACK.MDL", 8));
	EXPECT_EQ(o.status, 0);

	o = run({ "back.mdl" });
	if (for_windows()) {
		// Windows finds the file whatever the case.
		EXPECT_EQ(o.out, report("BACK.MDL", 8));
		EXPECT_EQ(o.status, 0);
	} else {
		EXPECT_EQ(o.out, "\nTevrin could NOT open \"BACK.MDL\"\n");
		EXPECT_EQ(o.status, 1);
	}
}

TEST_F(CheckMode, NameWithADirectoryPart)
{
	ASSERT_EQ(mkdir(path("m").c_str(), 0755), 0);
	copy_model("k_spike.mdl", "m/k.mdl");
	Outcome o = run({ "m/k.mdl" });
	EXPECT_EQ(o.out, report("M/K.MDL", 64));
	EXPECT_EQ(o.status, 0);
}

TEST_F(CheckMode, RefusedNamesOpenNothing)
{
	// Files of those names exist, yet the rules refuse them before any open.
	write("ABCDEFGHI.MDL", fake_model(100, 8));
	write("PLAYER.MDX", fake_model(100, 8));
	Outcome o = run({ "ABCDEFGHI.MDL" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Format \"ABCDEFGHI.MDL\"\n"
	    "      Filename Format should be \"88888888.333\"\n");
	EXPECT_EQ(o.status, 1);
	o = run({ "PLAYER.MDX" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Extension: \".MDX\"\n" + BAD_EXTENSION_TAIL);
	EXPECT_EQ(o.status, 1);
	o = run({ "" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Extension: \"\"\n" + BAD_EXTENSION_TAIL);
	EXPECT_EQ(o.status, 1);
}

TEST_F(CheckMode, MissingModel)
{
	Outcome o = run({ "nothere.mdl" });
	EXPECT_EQ(o.out, "\nTevrin could NOT open \"NOTHERE.MDL\"\n");
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 1);
}

TEST_F(CheckMode, NamesAreNeverTakenAsFormats)
{
	Outcome o = run({ "%s%d%n.mdl" });
	EXPECT_EQ(o.out, "\nTevrin could NOT open \"%S%D%N.MDL\"\n");
	EXPECT_EQ(o.status, 1);
	write("%n%s.mdl", fake_model(100, 2));
	o = run({ "%n%s.mdl" });
	EXPECT_EQ(o.out, report("%N%S.MDL", 2));
	EXPECT_EQ(o.status, 0);
	o = run({ "%x%x%x%x%x%x" });
	EXPECT_EQ(o.out, "\n   Invalid Filename Extension: \"%x%x\"\n" + BAD_EXTENSION_TAIL);
}

TEST_F(CheckMode, ModelTooShortForAFlagByte)
{
	for (size_t size : { 0, 1, 76 }) {
		write("s.mdl", fake_model(size, 0));
		Outcome o = run({ "s.mdl" });
		EXPECT_EQ(o.out, "\n   FILE: \"S.MDL\" is too short to hold a Flag Value\n") << size;
		EXPECT_EQ(o.status, 1) << size;
	}
}

TEST_F(CheckMode, ModelThatCannotBeRead)
{
	ASSERT_EQ(mkdir(path("d.mdl").c_str(), 0755), 0);
	Outcome o = run({ "d.mdl" });
	// Windows refuses to open a folder as a file; POSIX opens it, and the
	// read fails.
	EXPECT_EQ(o.out, for_windows() ? "\nTevrin could NOT open \"D.MDL\"\n" :
	    "\nTevrin could NOT read \"D.MDL\"\n");
	EXPECT_EQ(o.status, 1);
}

TEST_F(CheckMode, ModelFedThroughAPipe)
{
	// A stream that cannot seek is read forward to the flag byte.
	POSIX_ONLY("a FIFO");
	ASSERT_EQ(mkfifo(path("p.mdl").c_str(), 0644), 0);
	pid_t writer = fork();
	if (writer == 0) {
		write_file(path("p.mdl"), fake_model(300, 32));
		_exit(0);
	}
	Outcome o = run({ "p.mdl" });
	waitpid(writer, nullptr, 0);
	EXPECT_EQ(o.out, report("P.MDL", 32));
	EXPECT_EQ(o.status, 0);
}

}  // namespace
