// Every refusal end to end: it prints its own messages, ends with status 1,
// and leaves the folder exactly as it was: nothing created, emptied,
// changed or removed.
#include "messages.h"
#include "run_tevrin.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Refusals : public InTempDir {
      protected:
	// Every file below the folder with its size and a digest of its bytes;
	// folders and links marked.
	std::map<std::string, std::string> snapshot() const
	{
		std::map<std::string, std::string> files;
		for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
			std::string name = entry.path().string().substr(dir.size());
			if (entry.is_symlink())
				files[name] = "link to " +
				    std::filesystem::read_symlink(entry.path()).string();
			else if (entry.is_directory())
				files[name] = "folder";
			else {
				std::string bytes = read_file(entry.path().string());
				files[name] = std::to_string(bytes.size()) + " bytes, digest " +
				    std::to_string(std::hash<std::string>{}(bytes));
			}
		}
		return files;
	}

	// Runs every case in a folder of models, links and folders, each
	// refused with status 1 and the folder left as it was.
	void check_refusals(const std::vector<Case> &cases)
	{
		copy_model("backpack.mdl", "in.mdl");
		copy_model("bolt.mdl", "out.mdl");
		write("ABCDEFGHI.MDL", fake_model(100, 8));
		write("PLAYER.MDX", fake_model(100, 8));
		ASSERT_EQ(mkdir(path("d").c_str(), 0755), 0);
		ASSERT_EQ(mkdir(path("d.mdl").c_str(), 0755), 0);
		ASSERT_EQ(mkdir(path("m").c_str(), 0755), 0);
		ASSERT_EQ(link(path("in.mdl").c_str(), path("hard.mdl").c_str()), 0);
		ASSERT_EQ(symlink("in.mdl", path("link.mdl").c_str()), 0);
		ASSERT_EQ(symlink("../in.mdl", path("m/s.mdl").c_str()), 0);
		const auto before = snapshot();
		for (const auto &c : cases) {
			ASSERT_EQ(c.status, 1);
			check(c);
			EXPECT_EQ(snapshot(), before) << shown(c.args);
		}
	}
};

TEST_F(Refusals, ArgumentCountsAndTheHelp)
{
	check_refusals({
	    { {}, USAGE, 1, USAGE_WINDOWS },
	    { { "in.mdl", "out.mdl" }, USAGE, 1, USAGE_WINDOWS },
	    { { "/?", "out.mdl" }, USAGE, 1, USAGE_WINDOWS },
	    { { "in.mdl", "out.mdl", "8", "8" }, USAGE, 1, USAGE_WINDOWS },
	    { { "in.mdl", "out.mdl", "8", "extra", "more" }, USAGE, 1, USAGE_WINDOWS },
	    { { "/?" }, HELP, 1, HELP_WINDOWS },
	    // A switch with two more arguments is the input name.
	    { { "/?", "out.mdl", "8" }, could_not_open("/?"), 1 },
	});
}

TEST_F(Refusals, NameRulesComeBeforeAnyOpen)
{
	// Files of the refused names exist, and are not opened; in rewrite mode
	// a missing input and an invalid flag go unreported.
	check_refusals({
	    { { "ABCDEFGHI.MDL" }, too_long("ABCDEFGHI.MDL"), 1 },
	    { { "PLAYER.MDX" }, bad_extension(".MDX"), 1 },
	    { { "" }, bad_extension(""), 1 },
	    { { "%x%x%x%x%x%x" }, bad_extension("%x%x"), 1 },
	    { { "missing.mdl", "OUT.TXT", "3" }, bad_extension(".TXT"), 1 },
	    { { "in.mdl", "ABCDEFGHI.MDL", "8" }, too_long("ABCDEFGHI.MDL"), 1 },
	    { { "in.mdl", "d", "8" }, bad_extension("d"), 1 },
	});
}

TEST_F(Refusals, InputsThatCannotBeOpenedOrRead)
{
	// Windows refuses to open a folder; POSIX opens it, and the read fails.
	check_refusals({
	    { { "missing.mdl" }, could_not_open("MISSING.MDL"), 1 },
	    { { "d.mdl" }, could_not_read("D.MDL"), 1, could_not_open("D.MDL") },
	    // The input is named as typed; its open failure comes before the
	    // flag and the names are looked at.
	    { { "missing.mdl", "out.mdl", "8" }, could_not_open("missing.mdl"), 1 },
	    { { "gone.mdl", "GONE.MDL", "3" }, could_not_open("gone.mdl"), 1 },
	    { { "d.mdl", "new.mdl", "8" }, could_not_read("d.mdl"), 1, could_not_open("d.mdl") },
	    // An existing output keeps its model when the input fails.
	    { { "d.mdl", "out.mdl", "8" }, could_not_read("d.mdl"), 1, could_not_open("d.mdl") },
	});
}

TEST_F(Refusals, OneFileUnderTwoNamesComesBeforeTheFlag)
{
	std::vector<Case> cases;
	for (const std::string flag : { "8", "3" }) {
		for (const std::string output : { "IN.MDL", "in.mdl", "./in.mdl", "hard.mdl",
			 "link.mdl", "m/../in.mdl", "m/s.mdl" })
			cases.push_back({ { "in.mdl", output, flag }, SAME_NAMES, 1 });
		// The same from the other side: the input under another path.
		cases.push_back({ { "./hard.mdl", "in.mdl", flag }, SAME_NAMES, 1 });
		cases.push_back({ { "link.mdl", "in.mdl", flag }, SAME_NAMES, 1 });
	}
	check_refusals(cases);
}

TEST_F(Refusals, InvalidFlagValuesAndOutputsThatCannotBeCreated)
{
	std::vector<Case> cases;
	for (const std::string flag : { "3", "9", "255", "256", "264", "-8", "32768", "65535" })
		cases.push_back({ { "in.mdl", "out.mdl", flag }, INVALID_FLAG, 1 });
	cases.push_back({ { "in.mdl", "new.mdl", "3" }, INVALID_FLAG, 1 });
	cases.push_back({ { "in.mdl", "no/out.mdl", "8" }, could_not_open("NO/OUT.MDL"), 1 });
	cases.push_back({ { "in.mdl", "d.mdl", "8" }, could_not_open("D.MDL"), 1 });
	check_refusals(cases);
}

}  // namespace
