// What the output name holds after a rewrite: the complete new model, with
// the permissions, owner and links the user had, or what it held before;
// never a part of a model, a mix of two, or a temporary file.
#include "messages.h"
#include "run_tevrin.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class WholeOutput : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		model = read_file(data_file("player.mdl"));
		old = read_file(data_file("bolt.mdl"));
		write("in.mdl", model);
	}

	mode_t mode_of(const std::string &name) const
	{
		struct stat st;
		return stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
	}

	std::string model, old;
};

TEST_F(WholeOutput, ReplacedModelKeepsItsModeAndNothingIsLeftBeside)
{
	// The Windows build is tested here too: it replaces the model whole.
	write("out.mdl", old);
	if (!for_windows()) {
		ASSERT_EQ(chmod(path("out.mdl").c_str(), 0640), 0);
	}
	check({ { "in.mdl", "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });
	EXPECT_EQ(read("out.mdl"), with_flag(model, 8));
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "out.mdl" }));
	if (!for_windows()) {
		EXPECT_EQ(mode_of("out.mdl"), 0640u);
	}
}

TEST_F(WholeOutput, NewModelHasTheModeTheUmaskGives)
{
	POSIX_ONLY("a umask set by the shell");
	const std::pair<std::string, mode_t> cases[] = { { "022", 0644 }, { "077", 0600 },
		{ "002", 0664 } };
	for (const auto &[umask, mode] : cases) {
		unlink(path("out.mdl").c_str());
		Outcome o = run_after("umask " + umask, { "in.mdl", "out.mdl", "8" });
		EXPECT_EQ(o.status, 0) << umask;
		EXPECT_EQ(mode_of("out.mdl"), mode) << umask;
	}
}

TEST_F(WholeOutput, ReplacedModelKeepsItsOwnerAndGroup)
{
	POSIX_ONLY("owners");
	if (geteuid() != 0)
		GTEST_SKIP() << "only root may give a file to another owner";
	write("out.mdl", old);
	ASSERT_EQ(chown(path("out.mdl").c_str(), 1234, 5678), 0);
	ASSERT_EQ(chmod(path("out.mdl").c_str(), 06750), 0);
	check({ { "in.mdl", "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });
	struct stat st;
	ASSERT_EQ(stat(path("out.mdl").c_str(), &st), 0);
	EXPECT_EQ(st.st_uid, 1234u);
	EXPECT_EQ(st.st_gid, 5678u);
	// Giving the owner clears the set-ID bits; they are set again.
	EXPECT_EQ(st.st_mode & 07777, 06750u);
}

TEST_F(WholeOutput, SymbolicLinkStaysALinkToTheNewModel)
{
	POSIX_ONLY("symbolic links");
	ASSERT_EQ(mkdir(path("models").c_str(), 0755), 0);
	write("models/real.mdl", old);
	ASSERT_EQ(symlink("models/real.mdl", path("out.mdl").c_str()), 0);
	// A link that leads nowhere yet: its target is created.
	ASSERT_EQ(symlink("models/new.mdl", path("new.mdl").c_str()), 0);
	for (const std::string output : { "out.mdl", "new.mdl" }) {
		const std::string target = std::filesystem::read_symlink(path(output));
		check({ { "in.mdl", output, "8" },
		    writing(output == "out.mdl" ? "OUT.MDL" : "NEW.MDL", 8), 0 });
		EXPECT_TRUE(std::filesystem::is_symlink(path(output)));
		EXPECT_EQ(std::filesystem::read_symlink(path(output)), target);
		EXPECT_EQ(read(target), with_flag(model, 8));
	}
	EXPECT_EQ(listing(),
	    (std::vector<std::string>{ "in.mdl", "models", "new.mdl", "out.mdl" }));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("models")), {}), 2);
}

TEST_F(WholeOutput, EveryNameOfAHardLinkedModelSeesTheNewModel)
{
	write("out.mdl", old);
	ASSERT_EQ(link(path("out.mdl").c_str(), path("other.mdl").c_str()), 0);
	check({ { "in.mdl", "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });
	EXPECT_EQ(read("out.mdl"), with_flag(model, 8));
	EXPECT_EQ(read("other.mdl"), with_flag(model, 8));
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "other.mdl", "out.mdl" }));
}

TEST_F(WholeOutput, FolderThatTakesNoNewFileIsWrittenInPlace)
{
	POSIX_ONLY("permission bits or the immutable attribute");
	ASSERT_EQ(mkdir(path("ro").c_str(), 0755), 0);
	write("ro/out.mdl", old);
	if (!make_unwritable("ro"))
		GTEST_SKIP() << "this file system cannot refuse root a new file";
	check({ { "in.mdl", "ro/out.mdl", "8" }, writing("RO/OUT.MDL", 8), 0 });
	EXPECT_EQ(read("ro/out.mdl"), with_flag(model, 8));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("ro")), {}), 1);
}

TEST_F(WholeOutput, NameTooLongForATemporaryNameBesideIsWrittenInPlace)
{
	// The link leads to a name of 250 bytes: the temporary name beside it
	// would be 8 bytes longer than a folder takes.
	POSIX_ONLY("a symbolic link");
	const std::string target(250, 'm');
	write(target, old);
	ASSERT_EQ(symlink(target.c_str(), path("out.mdl").c_str()), 0);
	check({ { "in.mdl", "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });
	EXPECT_EQ(read(target), with_flag(model, 8));
	EXPECT_TRUE(std::filesystem::is_symlink(path("out.mdl")));
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", target, "out.mdl" }));
}

TEST_F(WholeOutput, ModelThatMayNotBeWrittenIsNotReplaced)
{
	POSIX_ONLY("permission bits or the immutable attribute");
	write("out.mdl", old);
	if (!make_unwritable("out.mdl"))
		GTEST_SKIP() << "this file system cannot refuse root a write";
	check({ { "in.mdl", "out.mdl", "8" }, could_not_open("OUT.MDL"), 1 });
	EXPECT_EQ(read("out.mdl"), old);
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "out.mdl" }));
}

TEST_F(WholeOutput, RewritesOntoOneNameAtOnceLeaveOneWholeModel)
{
	// Each rewrite writes its own temporary file; the last rename wins.
	const std::string a = fake_model(8 << 20, 1), b = fake_model(4 << 20, 2) + "b";
	write("a.bin", a);
	write("b.bin", b);
	for (int trial = 0; trial < 6; trial++) {
		Running first = start_run({ "a.bin", "out.mdl", "8" });
		Running second = start_run({ "b.bin", "out.mdl", "8" });
		EXPECT_EQ(finish(first).status, 0);
		EXPECT_EQ(finish(second).status, 0);
		const std::string out = read("out.mdl");
		EXPECT_TRUE(out == with_flag(a, 8) || out == with_flag(b, 8))
		    << "trial " << trial << ": " << out.size() << " bytes, of neither";
		EXPECT_EQ(listing(),
		    (std::vector<std::string>{ "a.bin", "b.bin", "in.mdl", "out.mdl" }));
	}
}

TEST_F(WholeOutput, ReplacedModelIsOnTheDiskBeforeItsNameIs)
{
	// After a power cut the name holds the old model or the new one: the
	// new data reaches the disk before the rename. A new name needs no
	// flush.
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	for (bool existing : { true, false }) {
		unlink(path("out.mdl").c_str());
		if (existing)
			write("out.mdl", old);
		Running running = start_run({ "-qq", "-o", path("calls"), "-e",
						"trace=fdatasync,fsync,rename,renameat,renameat2",
						program, "in.mdl", "out.mdl", "8" },
		    "", "strace");
		EXPECT_EQ(finish(running).status, 0);
		std::istringstream calls(read("calls"));
		unlink(path("calls").c_str());
		std::vector<std::string> names;
		for (std::string line; std::getline(calls, line);)
			names.push_back(line.substr(0, line.find('(')));
		const std::vector<std::string> expected = existing ?
		    std::vector<std::string>{ "fdatasync", "rename" } :
		    std::vector<std::string>{ "rename" };
		EXPECT_EQ(names, expected);
		EXPECT_EQ(read("out.mdl"), with_flag(model, 8));
	}
}

}  // namespace
