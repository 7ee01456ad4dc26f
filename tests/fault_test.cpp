// Faults of the machine and interruptions: no input is damaged, no broken
// model is left behind, and no failure ends with status 0.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A rewrite of a FIFO that has been fed the start of a model and is held
// open: the copy waits for more while the test acts.
struct Stalled {
	Running running;
	int feed = -1;
	std::string input;  // what the whole input is to be

	Stalled() = default;
	Stalled(const Stalled &) = delete;
	~Stalled()
	{
		if (feed >= 0)
			close(feed);
	}
	// Feeds the rest of the input and ends it.
	void feed_rest(size_t fed)
	{
		ASSERT_EQ(::write(feed, input.data() + fed, input.size() - fed),
		    static_cast<ssize_t>(input.size() - fed));
		close(feed);
		feed = -1;
	}
};

class Faults : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		// A reader that has gone must not end the test.
		signal(SIGPIPE, SIG_IGN);
	}

	// Waits until a temporary file beside `target` (".TARGET.xxxxxx") holds
	// at least `size` bytes.
	bool wait_for_temporary_file(const std::string &target, off_t size)
	{
		const std::filesystem::path folder =
		    std::filesystem::path(path(target)).parent_path();
		// (Built by appending: g++ 12 at -O3 warns wrongly of "." + name.)
		std::string prefix = ".";
		prefix.append(std::filesystem::path(target).filename().string()).append(".");
		for (int i = 0; i < 500; i++) {
			for (const auto &entry : std::filesystem::directory_iterator(folder)) {
				struct stat st;
				if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
				    stat(entry.path().c_str(), &st) == 0 && st.st_size >= size)
					return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// Starts `tevrin in.mdl OUTPUT 8` on a FIFO fed `fed` bytes of a model
	// of `size`, and waits until the temporary file beside `target` (the
	// file the output name leads to) holds the header with its new flag:
	// the copy is under way. With `ignore_hup`, the program starts with
	// SIGHUP ignored, as under nohup.
	void start_stalled_rewrite(Stalled *stalled, const std::string &output,
	    const std::string &target, size_t fed, size_t size, bool ignore_hup = false)
	{
		ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
		stalled->input = fake_model(size, 0);
		if (ignore_hup)
			signal(SIGHUP, SIG_IGN);
		stalled->running = start_run({ "in.mdl", output, "8" });
		signal(SIGHUP, SIG_DFL);
		stalled->feed = open(path("in.mdl").c_str(), O_WRONLY);
		ASSERT_GE(stalled->feed, 0);
		ASSERT_EQ(::write(stalled->feed, stalled->input.data(), fed),
		    static_cast<ssize_t>(fed));
		ASSERT_TRUE(wait_for_temporary_file(target, 77));
	}
};

TEST_F(Faults, InterruptedRewriteLeavesTheOutputAsItWas)
{
	// A new output is not created; an existing one keeps its model. Only
	// SIGKILL, which cannot be caught, may leave the temporary file behind.
	POSIX_ONLY("signals and FIFOs");
	const std::string old = read_file(data_file("bolt.mdl"));
	for (bool existing : { false, true }) {
		for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGKILL }) {
			SCOPED_TRACE(std::string(existing ? "existing output, " : "new output, ") +
			    strsignal(sig));
			if (existing)
				write("out.mdl", old);
			// The FIFO that feeds the input stays.
			std::vector<std::string> before = listing();
			before.insert(before.begin(), "in.mdl");
			{
				Stalled stalled;
				ASSERT_NO_FATAL_FAILURE(start_stalled_rewrite(&stalled, "out.mdl",
				    "out.mdl", 1000, 2000));
				kill(stalled.running.pid, sig);
				Outcome o = finish(stalled.running);
				EXPECT_EQ(o.signal, sig);
				EXPECT_EQ(o.err, "");
			}
			std::vector<std::string> after = listing();
			if (sig == SIGKILL && after.size() == before.size() + 1) {
				auto left = std::find_if(after.begin(), after.end(),
				    [](const std::string &n) {
					    return n.rfind(".out.mdl.", 0) == 0;
				    });
				ASSERT_NE(left, after.end());
				unlink(path(*left).c_str());
				after.erase(left);
			}
			EXPECT_EQ(after, before);
			if (existing) {
				EXPECT_EQ(read("out.mdl"), old);
			}
			for (const auto &name : listing())
				unlink(path(name).c_str());
		}
	}
}

TEST_F(Faults, InterruptedRewriteThroughALinkKeepsTheModelBehindIt)
{
	POSIX_ONLY("signals and FIFOs");
	ASSERT_EQ(mkdir(path("models").c_str(), 0755), 0);
	write("models/real.mdl", "old");
	ASSERT_EQ(symlink("models/real.mdl", path("out.mdl").c_str()), 0);
	Stalled stalled;
	ASSERT_NO_FATAL_FAILURE(
	    start_stalled_rewrite(&stalled, "out.mdl", "models/real.mdl", 500, 1000));
	kill(stalled.running.pid, SIGTERM);
	EXPECT_EQ(finish(stalled.running).signal, SIGTERM);
	EXPECT_EQ(read("models/real.mdl"), "old");
	EXPECT_EQ(read_file(path("out.mdl")), "old");
	EXPECT_EQ(std::filesystem::read_symlink(path("out.mdl")), "models/real.mdl");
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("models")), {}), 1);
}

TEST_F(Faults, ASignalIgnoredByTheCallerStaysIgnored)
{
	// nohup and background jobs ignore SIGHUP or SIGINT on purpose: the
	// rewrite must not be ended by them.
	POSIX_ONLY("signals and FIFOs");
	Stalled stalled;
	ASSERT_NO_FATAL_FAILURE(
	    start_stalled_rewrite(&stalled, "out.mdl", "out.mdl", 100, 300, true));
	kill(stalled.running.pid, SIGHUP);
	ASSERT_NO_FATAL_FAILURE(stalled.feed_rest(100));
	Outcome o = finish(stalled.running);
	EXPECT_EQ(o.signal, 0);
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(read("out.mdl"), with_flag(stalled.input, 8));
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "out.mdl" }));
}

TEST_F(Faults, LostReportIsNoSuccess)
{
	POSIX_ONLY("/dev/full");
	copy_model("backpack.mdl", "in.mdl");
	Outcome o = run({ "in.mdl" }, "/dev/full");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(o.err, "");

	// The copy itself is sound and kept; only its report was lost.
	o = run({ "in.mdl", "out.mdl", "16" }, "/dev/full");
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(read("out.mdl"), with_flag(read("in.mdl"), 16));
}

TEST_F(Faults, FullDiskForOutputsOfEverySize)
{
	// The device is written through a link, reported, and left alone.
	POSIX_ONLY("/dev/full");
	ASSERT_EQ(symlink("/dev/full", path("full.mdl").c_str()), 0);
	const std::string player = read_file(data_file("player.mdl"));
	for (const std::string &input :
	    { fake_model(10, 1), fake_model(77, 1), fake_model(5000, 1), player }) {
		write("in.mdl", input);
		check({ { "in.mdl", "full.mdl", "8" },
		    (input.size() > 76 ? writing("FULL.MDL", 8) : "") + could_not_write("FULL.MDL"),
		    255 });
		EXPECT_EQ(read("in.mdl"), input);
		struct stat st;
		EXPECT_EQ(lstat(path("full.mdl").c_str(), &st), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode));
		EXPECT_EQ(stat("/dev/full", &st), 0);
		EXPECT_TRUE(S_ISCHR(st.st_mode));
	}
}

TEST_F(Faults, FileSizeLimitIsAWriteFailure)
{
	// A shell's limit of 10 blocks of 512 bytes makes the writes past 5120
	// bytes fail, as on a full disk, but on a regular file. The program is
	// not ended by the limit's signal: it reports, and the output name
	// holds what it held.
	POSIX_ONLY("a file size limit set by the shell");
	copy_model("player.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	const std::string old = read_file(data_file("bolt.mdl"));
	for (bool existing : { false, true }) {
		SCOPED_TRACE(existing ? "existing output" : "new output");
		if (existing)
			write("out.mdl", old);
		const std::vector<std::string> before = listing();
		Outcome o = run_after("ulimit -f 10", { "in.mdl", "out.mdl", "8" });
		EXPECT_EQ(o.signal, 0);
		EXPECT_EQ(o.out, writing("OUT.MDL", 8) + could_not_write("OUT.MDL"));
		EXPECT_EQ(o.status, 255);
		EXPECT_EQ(listing(), before);
		EXPECT_EQ(read("in.mdl"), input);
		if (existing) {
			EXPECT_EQ(read("out.mdl"), old);
		}
	}
}

}  // namespace
