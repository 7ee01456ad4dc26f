// Faults of the machine and interruptions: no input is damaged, no broken
// model is left behind, and no failure ends with status 0.
#include "messages.h"
#include "run_tevrin.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A rewrite of a FIFO that has been fed the start of a model and is held
// open: the copy waits for more while the test acts.
struct Stalled {
	Running running;
	int feed = -1;
	std::string input;	// what the whole input is to be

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

	// Starts `tevrin in.mdl OUTPUT 8` on a FIFO fed `fed` bytes of a model
	// of `size` and waits until `written` holds the header with its new
	// flag: the copy is under way. With `ignore_hup`, the program starts
	// with SIGHUP ignored, as under nohup.
	void start_stalled_rewrite(Stalled *stalled, const std::string &output,
	    const std::string &written, size_t fed, size_t size, bool ignore_hup = false)
	{
		ASSERT_EQ(mkfifo(path("in.mdl").c_str(), 0644), 0);
		stalled->input = fake_model(size, 0);
		if (ignore_hup)
			signal(SIGHUP, SIG_IGN);
		stalled->running = start_run({ "in.mdl", output, "8" });
		signal(SIGHUP, SIG_DFL);
		stalled->feed = open(path("in.mdl").c_str(), O_WRONLY);
		ASSERT_GE(stalled->feed, 0);
		ASSERT_EQ(::write(stalled->feed, stalled->input.data(), fed), static_cast<ssize_t>(fed));
		ASSERT_TRUE(wait_for_size(written, 77));
	}
};

TEST_F(Faults, InterruptedRewriteLeavesNoPartialOutput)
{
	POSIX_ONLY("signals and FIFOs");
	for (int sig : { SIGINT, SIGTERM, SIGHUP }) {
		SCOPED_TRACE(sig);
		{
			Stalled stalled;
			ASSERT_NO_FATAL_FAILURE(start_stalled_rewrite(&stalled, "out.mdl", "out.mdl", 1000, 2000));
			kill(stalled.running.pid, sig);
			Outcome o = finish(stalled.running);
			EXPECT_EQ(o.signal, sig);
			EXPECT_EQ(o.err, "");
		}
		EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
		unlink(path("in.mdl").c_str());
	}
}

TEST_F(Faults, InterruptedRewriteThroughALinkRemovesTheOutputBehindIt)
{
	POSIX_ONLY("signals and FIFOs");
	write("real.mdl", "old");
	ASSERT_EQ(symlink("real.mdl", path("out.mdl").c_str()), 0);
	Stalled stalled;
	ASSERT_NO_FATAL_FAILURE(start_stalled_rewrite(&stalled, "out.mdl", "real.mdl", 500, 1000));
	kill(stalled.running.pid, SIGTERM);
	EXPECT_EQ(finish(stalled.running).signal, SIGTERM);
	struct stat st;
	EXPECT_NE(stat(path("real.mdl").c_str(), &st), 0);
}

TEST_F(Faults, ASignalIgnoredByTheCallerStaysIgnored)
{
	// nohup and background jobs ignore SIGHUP or SIGINT on purpose: the
	// rewrite must not be ended by them.
	POSIX_ONLY("signals and FIFOs");
	Stalled stalled;
	ASSERT_NO_FATAL_FAILURE(start_stalled_rewrite(&stalled, "out.mdl", "out.mdl", 100, 300, true));
	kill(stalled.running.pid, SIGHUP);
	ASSERT_NO_FATAL_FAILURE(stalled.feed_rest(100));
	Outcome o = finish(stalled.running);
	EXPECT_EQ(o.signal, 0);
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(read("out.mdl"), with_flag(stalled.input, 8));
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
	for (const std::string &input : { fake_model(10, 1), fake_model(77, 1),
	    fake_model(5000, 1), player }) {
		write("in.mdl", input);
		check({ { "in.mdl", "full.mdl", "8" },
		    (input.size() > 76 ? writing("FULL.MDL", 8) : "") + could_not_write("FULL.MDL"), 255 });
		EXPECT_EQ(read("in.mdl"), input);
		struct stat st;
		EXPECT_EQ(lstat(path("full.mdl").c_str(), &st), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode));
		EXPECT_EQ(stat("/dev/full", &st), 0);
		EXPECT_TRUE(S_ISCHR(st.st_mode));
	}
}

TEST_F(Faults, WriteFailureRemovesTheIncompleteModel)
{
	// A file size limit of 10 blocks of 512 bytes makes the writes past
	// 5120 bytes fail, as on a full disk, but on a regular file.
	POSIX_ONLY("a file size limit set by the shell");
	copy_model("player.mdl", "in.mdl");
	const std::string input = read("in.mdl");
	const char *tevrin = getenv("TEVRIN");
	ASSERT_NE(tevrin, nullptr);
	Running running = start_run({ "-c", "ulimit -f 10; trap '' XFSZ; exec \"$0\" \"$@\"",
	    tevrin, "in.mdl", "out.mdl", "8" }, "", "/bin/sh");
	Outcome o = finish(running);
	EXPECT_EQ(o.out, writing("OUT.MDL", 8) + could_not_write("OUT.MDL"));
	EXPECT_EQ(o.status, 255);
	EXPECT_EQ(listing(), std::vector<std::string>{ "in.mdl" });
	EXPECT_EQ(read("in.mdl"), input);
}

}  // namespace
