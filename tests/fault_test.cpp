// Faults of the machine and refusals of every kind: no input is damaged,
// no broken model is left behind, and no failure ends with status 0.
#include "run_tevrin.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class Faults : public InTempDir {
protected:
	// Every file below the folder with its size and a digest of its bytes;
	// folders and links marked.
	std::map<std::string, std::string> snapshot() const
	{
		std::map<std::string, std::string> files;
		for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
			std::string name = entry.path().string().substr(dir.size());
			if (entry.is_symlink())
				files[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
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

	// Waits until `name` holds at least `size` bytes.
	bool wait_for_size(const std::string &name, off_t size)
	{
		struct stat st;
		for (int i = 0; i < 500; i++) {
			if (stat(path(name).c_str(), &st) == 0 && st.st_size >= size)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
};

TEST_F(Faults, EveryRefusalLeavesTheFolderAsItWas)
{
	copy_model("backpack.mdl", "in.mdl");
	copy_model("bolt.mdl", "out.mdl");
	ASSERT_EQ(mkdir(path("d").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(path("d.mdl").c_str(), 0755), 0);
	ASSERT_EQ(symlink("in.mdl", path("link.mdl").c_str()), 0);
	const std::vector<std::vector<std::string>> refusals = {
		{}, { "in.mdl", "out.mdl" }, { "in.mdl", "out.mdl", "8", "8" },
		{ "/?" },
		{ "toolongname.mdl" }, { "in.mdx" }, { "" },
		{ "in.mdl", "toolongname.mdl", "8" }, { "in.mdl", "out.txt", "8" },
		{ "missing.mdl" }, { "missing.mdl", "out.mdl", "8" },
		{ "in.mdl", "IN.MDL", "8" }, { "in.mdl", "./in.mdl", "8" },
		{ "in.mdl", "link.mdl", "8" }, { "link.mdl", "in.mdl", "3" },
		{ "in.mdl", "out.mdl", "3" }, { "in.mdl", "out.mdl", "-8" },
		{ "in.mdl", "out.mdl", "256" }, { "in.mdl", "nodir/o.mdl", "8" },
		{ "in.mdl", "d", "8" }, { "in.mdl", "d.mdl", "8" }, { "d.mdl" },
		{ "d.mdl", "new.mdl", "8" },
	};
	const auto before = snapshot();
	for (const auto &args : refusals) {
		Outcome o = run(args);
		std::string shown;
		for (const auto &a : args)
			shown += "[" + a + "]";
		EXPECT_EQ(o.status, 1) << shown;
		EXPECT_EQ(o.err, "") << shown;
		EXPECT_EQ(snapshot(), before) << shown;
	}
}

TEST_F(Faults, InterruptedRewriteLeavesNoPartialOutput)
{
	POSIX_ONLY("signals and FIFOs");
	// A FIFO fed slowly keeps the copy under way while the signal arrives.
	signal(SIGPIPE, SIG_IGN);
	for (int sig : { SIGINT, SIGTERM, SIGHUP }) {
		ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
		Running running = start_run({ "in.mdl", "out.mdl", "8" });
		int feed = open(path("in.mdl").c_str(), O_WRONLY);
		ASSERT_GE(feed, 0);
		const std::string head = fake_model(1000, 0);
		ASSERT_EQ(::write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));
		// The header with the new flag is out: the copy is under way.
		ASSERT_TRUE(wait_for_size("out.mdl", 77)) << sig;
		kill(running.pid, sig);
		Outcome o = finish(running);
		close(feed);
		EXPECT_EQ(o.signal, sig);
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" }) << sig;
		unlink(path("in.mdl").c_str());
	}
}

TEST_F(Faults, InterruptedRewriteThroughALinkRemovesTheOutputBehindIt)
{
	POSIX_ONLY("signals and FIFOs");
	signal(SIGPIPE, SIG_IGN);
	ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
	write("real.mdl", "old");
	ASSERT_EQ(symlink("real.mdl", path("out.mdl").c_str()), 0);
	Running running = start_run({ "in.mdl", "out.mdl", "8" });
	int feed = open(path("in.mdl").c_str(), O_WRONLY);
	ASSERT_GE(feed, 0);
	const std::string head = fake_model(500, 0);
	ASSERT_EQ(::write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));
	ASSERT_TRUE(wait_for_size("real.mdl", 77));
	kill(running.pid, SIGTERM);
	Outcome o = finish(running);
	close(feed);
	EXPECT_EQ(o.signal, SIGTERM);
	struct stat st;
	EXPECT_NE(stat(path("real.mdl").c_str(), &st), 0);
}

TEST_F(Faults, ASignalIgnoredByTheCallerStaysIgnored)
{
	POSIX_ONLY("signals and FIFOs");
	// nohup and background jobs ignore SIGHUP or SIGINT on purpose: the
	// rewrite must not be ended by them.
	signal(SIGPIPE, SIG_IGN);
	ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
	signal(SIGHUP, SIG_IGN);
	Running running = start_run({ "in.mdl", "out.mdl", "8" });
	signal(SIGHUP, SIG_DFL);
	int feed = open(path("in.mdl").c_str(), O_WRONLY);
	ASSERT_GE(feed, 0);
	const std::string input = fake_model(300, 0);
	ASSERT_EQ(::write(feed, input.data(), 100), 100);
	ASSERT_TRUE(wait_for_size("out.mdl", 77));
	kill(running.pid, SIGHUP);
	ASSERT_EQ(::write(feed, input.data() + 100, 200), 200);
	close(feed);
	Outcome o = finish(running);
	EXPECT_EQ(o.signal, 0);
	EXPECT_EQ(o.status, 0);
	std::string expected = input;
	expected[76] = 8;
	EXPECT_EQ(read("out.mdl"), expected);
}

TEST_F(Faults, LostReportIsNoSuccess)
{
	POSIX_ONLY("/dev/full");
	copy_model("backpack.mdl", "in.mdl");
	Outcome o = run({ "in.mdl" }, "/dev/full");
	EXPECT_NE(o.status, 0);
	EXPECT_EQ(o.err, "");

	// The copy itself is sound and kept; only its report was lost.
	o = run({ "in.mdl", "out.mdl", "16" }, "/dev/full");
	EXPECT_NE(o.status, 0);
	std::string expected = read("in.mdl");
	expected[76] = 16;
	EXPECT_EQ(read("out.mdl"), expected);
}

TEST_F(Faults, FullDiskForOutputsOfEverySize)
{
	POSIX_ONLY("/dev/full");
	ASSERT_EQ(symlink("/dev/full", path("full.mdl").c_str()), 0);
	for (size_t size : { 10, 77, 5000 }) {
		write("in.mdl", fake_model(size, 1));
		Outcome o = run({ "in.mdl", "full.mdl", "8" });
		EXPECT_EQ(o.status, 255) << size;
		EXPECT_NE(o.out.find("\nTevrin could NOT write \"FULL.MDL\"\n"), std::string::npos);
		EXPECT_EQ(read("in.mdl"), fake_model(size, 1));
	}
}

}  // namespace
