// Runs the built program in a temporary folder and gathers what it did.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "test_bytes.h"

struct Outcome {
	std::string out;  // standard output, byte for byte
	std::string err;  // standard error
	int status = -1;  // exit code, or -1 when killed by a signal
	int signal = 0;  // the signal that killed it
};

// A run that has been started and not yet waited for. A test that ends
// early ends the run too: the process is killed and waited for when this
// is destroyed.
struct Running {
	pid_t pid = -1;
	int out_fd = -1, err_fd = -1;

	Running() = default;
	Running(Running &&other) noexcept;
	Running &operator=(Running &&other) noexcept;
	~Running();
};

// A run and what it must print and end with. Where the Windows build
// differs, its own expectations stand beside.
struct Case {
	std::vector<std::string> args;
	std::string out;
	int status;
	std::optional<std::string> windows_out = std::nullopt;
	std::optional<int> windows_status = std::nullopt;
};

// The path of tevrin-flags, beside the tevrin that TEVRIN names.
std::string tevrin_flags_path();

// True when the program under test, named by TEVRIN, is the Windows build
// (a .exe), which runs under Wine. Its line breaks are CR LF, as on every
// Windows console; the outcome's text is given with LF alone, so that the
// same expectations hold for both builds.
bool for_windows();

// Skips a test that depends on POSIX alone (links, devices, pipes, signals)
// when the program under test is the Windows build.
#define POSIX_ONLY(why) \
	do { \
		if (for_windows()) \
			GTEST_SKIP() << "POSIX only: " << (why); \
	} while (0)

// True when `program` is found on PATH.
bool installed(const std::string &program);

// Why a test that needs `tool`, beyond the README's prerequisites, cannot
// run here ("zsh is not installed"), or an empty text when it can: a
// program on PATH, or "bash-completion", whose script bash loads.
std::string missing(const std::string &tool);

// Skips a test that needs `tool` where it is missing, naming it.
#define NEEDS(tool) \
	do { \
		if (const std::string why_skipped = missing(tool); !why_skipped.empty()) \
			GTEST_SKIP() << why_skipped; \
	} while (0)

// Why the program under test cannot be run under strace here (the Windows
// build, a runner such as valgrind, the sanitizers' runtime, no strace), or
// an empty text when it can.
std::string why_not_under_strace();

// Takes, without waiting, the lock the programs take of a file they change
// (an open file description's: F_OFD_SETLK on Linux, flock(2) on macOS);
// false when another holds it.
bool lock_as_the_programs_do(int fd);

// The path of a file of the shipped test models.
std::string data_file(const std::string &name);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

// One system call of a run under strace: its name, which call of that name
// it is (counted from 1 over the whole run, as strace's "when" counts), and
// the line strace wrote for it.
struct Call {
	std::string name;
	int nth;
	std::string line;
};

// The calls of a strace log written with -f -o, from the first that names
// `marker` on (from the first after the program starts, for an empty one);
// ending the process is not among them. Lines start with the process
// number.
std::vector<Call> calls_from(const std::string &log, const std::string &marker);

// Checks what a run printed on each stream and its status.
void expect_outcome(const Outcome &o, const std::string &out, const std::string &err, int status);

// The arguments of a run, bracketed, for messages.
std::string shown(const std::vector<std::string> &args);

// Each test runs in a new empty folder, removed afterwards.
class InTempDir : public testing::Test {
      protected:
	void SetUp() override;
	void TearDown() override;

	// Runs the program under test with `args` in the folder, standard input
	// empty. With `stdout_path`, standard output goes to that file instead.
	Outcome run(const std::vector<std::string> &args, const std::string &stdout_path = "")
	{
		Running running = start_run(args, stdout_path);
		return finish(running);
	}
	// The same in two steps, for a test that acts while the program runs.
	// With `program`, that program runs instead of the one under test.
	Running start_run(const std::vector<std::string> &args, const std::string &stdout_path = "",
	    const char *program = nullptr);
	Outcome finish(Running &running);

	// Runs the program under test with `args` from a shell that first runs
	// `commands` (such as "ulimit -f 10" or "umask 077"), as a user's shell
	// would.
	Outcome run_after(const std::string &commands, const std::vector<std::string> &args);

	// Runs the case and checks what it printed, that standard error stayed
	// empty, and its status.
	void check(const Case &c);

	// Runs tests/zip_tool.py (Python's zipfile, which makes and compares
	// zip archives on its own) with `args` in the folder: what it printed.
	std::string zip_tool(const std::vector<std::string> &args);

	std::string path(const std::string &name) const { return dir + "/" + name; }
	std::string read(const std::string &name) const { return read_file(path(name)); }
	void write(const std::string &name, const std::string &bytes) const
	{
		write_file(path(name), bytes);
	}
	void copy_model(const std::string &model, const std::string &name) const
	{
		write(name, read_file(data_file(model)));
	}
	// The names in the folder, sorted.
	std::vector<std::string> listing() const;

	// Makes `name` refuse to be written, or a folder refuse a new file: for
	// a user by its permission bits, for root, whom they do not stop, by the
	// immutable attribute (cleared again when the test ends). False where
	// neither can be done.
	bool make_unwritable(const std::string &name);

	std::string dir;
	// The program under test: tevrin, named by TEVRIN, unless a test
	// chooses tevrin-flags, found beside it.
	std::string program;
	std::vector<std::string> immutable;
};
