// tevrin-flags, and tevrin beside it, under what a trusted Unix tool must
// stand: closed standard streams, two changes of one model at once, files
// swapped while they are looked at, names made to forge lines or to drive
// a terminal, archives that lie about their size, little memory, a full
// disk, and trees deeper than any path.
#include "messages.h"
#include "run_tevrin.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// `bytes` with its flags field set to `flags`.
std::string with_flags(std::string bytes, uint32_t flags)
{
	return bytes.replace(76, 4, little_endian(flags));
}

// The bytes base64 gives back, read here on its own.
std::string from_base64(const std::string &text)
{
	static const std::string DIGITS =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string bytes;
	uint32_t group = 0;
	int bits = 0;
	for (char c : text) {
		const size_t digit = DIGITS.find(c);
		if (digit == std::string::npos)
			break;
		group = group << 6 | static_cast<uint32_t>(digit);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			bytes += static_cast<char>(group >> bits & 0xFF);
		}
	}
	return bytes;
}

class Hostile : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		POSIX_ONLY("POSIX descriptors, signals, FIFOs and strace");
		tevrin = program;
		program = tevrin_flags_path();
	}

	// The command line of a run of `exe` under strace, with `options`.
	std::vector<std::string> under_strace(const std::vector<std::string> &options,
	    const std::string &exe, const std::vector<std::string> &args)
	{
		std::vector<std::string> command = { "-f", "-qq" };
		command.insert(command.end(), options.begin(), options.end());
		command.push_back(exe);
		command.insert(command.end(), args.begin(), args.end());
		return command;
	}

	// Starts `exe` with `args` under strace, which injects `injection` (as
	// strace's -e inject= takes it: a delay or a failure of one call).
	Running start_injected(const std::string &injection, const std::string &exe,
	    const std::vector<std::string> &args)
	{
		return start_run(under_strace({ "-o", "/dev/null", "-e", "inject=" + injection },
				     exe, args),
		    "", "strace");
	}

	// Starts `exe` with `args` under strace, each positioned write of it
	// held back for a second, and gives it the time to reach the first.
	Running start_held_at_its_write(const std::string &exe,
	    const std::vector<std::string> &args)
	{
		Running held = start_injected("pwrite64:delay_enter=1000000", exe, args);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		return held;
	}

	// Which call of its name (as strace's "when" counts) is the `k`-th call
	// of `name` from the first call that names `marker` on, in a run of
	// `args`, among those whose line holds `text`; 0 for none.
	int nth_call(const std::vector<std::string> &args, const std::string &marker,
	    const std::string &name, int k = 1, const std::string &text = "")
	{
		Running traced = start_run(under_strace({ "-o", path("calls.log") }, program, args),
		    "", "strace");
		finish(traced);
		for (const Call &call : calls_from(read("calls.log"), marker))
			if (call.name == name && call.line.find(text) != std::string::npos &&
			    --k == 0)
				return call.nth;
		return 0;
	}

	// Waits until `done` holds, for up to ten seconds.
	template <typename Done> static bool wait_for(Done done)
	{
		for (int i = 0; i < 2000; i++) {
			if (done())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	std::string tevrin;
};

TEST_F(Hostile, ClosedStandardStreamsNeverReceiveAMessage)
{
	// A refused file open read-write would be descriptor 2, and its
	// complaint written into it, if the program did not open the closed
	// streams on the null device first.
	const std::string v7 = model("IDPO", 7, 0), wav = "RIFF" + std::string(200, 'w');
	const std::string closing[] = { "0<&-", "1>&-", "2>&-", "0<&- 1>&-", "0<&- 2>&-",
		"1>&- 2>&-", "0<&- 1>&- 2>&-" };
	for (const std::string &closed : closing) {
		SCOPED_TRACE(closed);
		write("v7.mdl", v7);
		write("s.wav", wav);
		write("m.mdl", model("IDPO", 6, 0));
		Outcome o = run_after("exec " + closed,
		    { "--set", "+holey", "v7.mdl", "s.wav", "m.mdl" });
		EXPECT_EQ(o.status, 1);
		EXPECT_EQ(read("v7.mdl"), v7);
		EXPECT_EQ(read("s.wav"), wav);
		EXPECT_EQ(flags_of(read("m.mdl")), 0x4000u);
	}
}

// What each program does when a standard stream is closed: the work is
// done, what cannot be told is said where it can be, and a report that no
// one could read is no success.
TEST_F(Hostile, AClosedStandardOutputIsNoSuccess)
{
	const std::string lost = "tevrin-flags: standard output: Bad file descriptor\n";
	const std::string refused = "tevrin-flags: v7.mdl: not a Quake model: IDPO of version 7\n";
	const struct {
		const char *what;
		bool flags;  // tevrin-flags, or tevrin
		std::vector<std::string> args;
		const char *closed;
		std::string out, err;
		int status;
	} cases[] = {
		// tevrin-flags reports: the row lost is said; with standard error
		// closed too, the status alone says it.
		{ "report", true, { "m.mdl" }, "1>&-", "", lost, 1 },
		{ "report", true, { "m.mdl" }, "2>&-", "m.mdl\t0x00000008\trotate\n", "", 0 },
		{ "report", true, { "m.mdl" }, "1>&- 2>&-", "", "", 1 },
		{ "report", true, { "m.mdl", "v7.mdl" }, "2>&-", "m.mdl\t0x00000008\trotate\n", "",
		    1 },
		// It changes the models as asked, whatever it cannot tell.
		{ "--set", true, { "--set", "+holey", "m.mdl", "v7.mdl" }, "1>&-", "",
		    refused + lost, 1 },
		{ "--set", true, { "--set", "+holey", "m.mdl", "v7.mdl" }, "2>&-",
		    "m.mdl\t0x00004008\trotate,holey\n", "", 1 },
		{ "--set", true, { "--set", "+holey", "m.mdl" }, "1>&- 2>&-", "", "", 1 },
		{ "--help", true, { "--help" }, "1>&-", "", lost, 1 },
		// tevrin writes everything on standard output.
		{ "check mode", false, { "m.mdl" }, "1>&-", "", "", 1 },
		{ "check mode", false, { "m.mdl" }, "2>&-",
		    "\n   FILE: \"M.MDL\" is set with a Flag Value of: 8\n", "", 0 },
		{ "check mode", false, { "m.mdl" }, "1>&- 2>&-", "", "", 1 },
		{ "rewrite", false, { "m.mdl", "out.mdl", "128" }, "1>&-", "", "", 1 },
		{ "rewrite", false, { "m.mdl", "out.mdl", "128" }, "1>&- 2>&-", "", "", 1 },
		{ "rewrite", false, { "m.mdl", "out.mdl", "128" }, "2>&-",
		    "\n  Writing \"OUT.MDL\" with Flag: 128\n", "", 0 },
	};
	const std::string flags_program = program;
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.what) + " " + shown(c.args) + " " + c.closed);
		const std::string m = model("IDPO", 6, 8), v7 = model("IDPO", 7, 8);
		write("m.mdl", m);
		write("v7.mdl", v7);
		unlink(path("out.mdl").c_str());
		program = c.flags ? flags_program : tevrin;
		Outcome o = run_after(std::string("exec ") + c.closed, c.args);
		program = flags_program;
		expect_outcome(o, c.out, c.err, c.status);
		// The change is made, and nothing is written into any model.
		const bool set = c.args[0] == "--set";
		EXPECT_EQ(read("m.mdl"), set ? with_flags(m, 0x4008) : m);
		EXPECT_EQ(read("v7.mdl"), v7);
		if (!c.flags && c.args.size() == 3) {
			EXPECT_EQ(read("out.mdl"), with_flag(m, 128));
		}
	}
}

// An output that takes nothing: a pipe whose reader has stopped, or a
// terminal that is not read (the user pressed Ctrl-S, an ssh session
// stalled). Its path is what a program is given as its standard output;
// `prefill` fills it first, so that the first write waits.
struct stalled_output {
	std::string path;
	int reader = -1, writer = -1;  // the test's own ends

	static stalled_output pipe_at(const std::string &fifo)
	{
		stalled_output out;
		out.path = fifo;
		if (mkfifo(fifo.c_str(), 0644) == 0) {
			out.reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
			out.writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
		}
		return out;
	}

	static stalled_output terminal()
	{
		stalled_output out;
		out.reader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (out.reader >= 0 && grantpt(out.reader) == 0 && unlockpt(out.reader) == 0) {
			out.path = ptsname(out.reader);
			out.writer = open(out.path.c_str(),
			    O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
			fcntl(out.reader, F_SETFL, O_NONBLOCK);
		}
		return out;
	}

	// A terminal moves what it was given on to its reader's side a moment
	// later, which makes room again: it is full once a while later it
	// takes nothing.
	void prefill() const
	{
		const std::string block(64, '.');
		for (bool took = true; took;) {
			took = false;
			while (::write(writer, block.data(), block.size()) > 0)
				took = true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}

	// What the program wrote, from its reader's end.
	std::string drained() const
	{
		std::string bytes;
		char buffer[65536];
		for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
			bytes.append(buffer, static_cast<size_t>(n));
		return bytes;
	}

	~stalled_output()
	{
		close(writer);
		close(reader);
	}
};

// True when the process `pid` has ended within `limit`, which it is left
// to be waited for.
bool ends_within(pid_t pid, std::chrono::milliseconds limit)
{
	const auto end = std::chrono::steady_clock::now() + limit;
	do {
		siginfo_t info = {};
		if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
			0 &&
		    info.si_pid == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	} while (std::chrono::steady_clock::now() < end);
	return false;
}

// True once the process `pid` has waited in a write for a while.
bool waits_in_a_write(pid_t pid)
{
	int seen = 0;
	for (int i = 0; i < 2000 && seen < 4; i++) {
		const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
		seen = call.rfind("1 ", 0) == 0 ? seen + 1 : 0;  // write(2), on x86-64
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return seen >= 4;
}

TEST_F(Hostile, AnInterruptEndsARunWhoseOutputWaits)
{
	if (getenv("TEVRIN_RUNNER") != nullptr)
		GTEST_SKIP() << "the program runs under " << getenv("TEVRIN_RUNNER");
	if (access("/proc/self/syscall", R_OK) != 0)
		GTEST_SKIP() << "no /proc/PID/syscall to tell a waiting write by";
	constexpr int MODELS = 3000;
	// Quake's models, and Half-Life's, whose flags are at 136.
	struct kind {
		std::string expression, bytes;
		std::size_t at;
		uint32_t changed;
	};
	const kind kinds[] = { { "+holey", model("IDPO", 6, 0, 100), 76, 0x4000 },
		{ "+tracer", studio_model(0, {}), 136, 0x10 } };
	for (const kind &k : kinds) {
		SCOPED_TRACE(k.expression);
		std::vector<std::string> args = { "--set", k.expression };
		for (int i = 0; i < MODELS; i++) {
			char name[16];
			snprintf(name, sizeof name, "m%04d.mdl", i);
			args.push_back(name);
		}
		for (const bool terminal : { false, true })
			for (const int sig : { SIGINT, SIGTERM, SIGHUP }) {
				SCOPED_TRACE(std::string(terminal ? "a terminal" : "a pipe") +
				    ", signal " + std::to_string(sig));
				for (int i = 0; i < MODELS; i++)
					write(args[2 + i], k.bytes);
				unlink(path("fifo").c_str());
				const stalled_output out = terminal ?
				    stalled_output::terminal() :
				    stalled_output::pipe_at(path("fifo"));
				ASSERT_GE(out.writer, 0);

				// tevrin-flags changes models and tells each until its output
				// takes no more.
				Running changing = start_run(args, out.path);
				ASSERT_TRUE(waits_in_a_write(changing.pid));
				kill(changing.pid, sig);
				// (A run that does not end is killed when the test ends.)
				ASSERT_TRUE(
				    ends_within(changing.pid, std::chrono::milliseconds(100)));
				Outcome o = finish(changing);
				EXPECT_EQ(o.signal, sig);
				// Every model is old or new, and every one told is new.
				int changed = 0;
				for (int i = 0; i < MODELS; i++) {
					const uint32_t flags = flags_at(read(args[2 + i]),
					    k.at - 76);
					EXPECT_TRUE(flags == 0 || flags == k.changed)
					    << args[2 + i];
					changed += flags == k.changed;
				}
				std::istringstream told(out.drained());
				int rows = 0;
				for (std::string line; std::getline(told, line); rows++) {
					const std::string name = line.substr(0,
					    line.find_first_of("\t "));
					ASSERT_EQ(name.size(), 9u) << line;
					EXPECT_EQ(flags_at(read(name), k.at - 76), k.changed)
					    << line;
				}
				EXPECT_GT(rows, 0);
				EXPECT_LT(changed, MODELS);
				// The model whose row waited has changed, its row lost.
				EXPECT_LE(changed - rows, 1);

				// tevrin, whose message waits while it writes its output:
				// nothing of the output is left.
				out.prefill();
				const std::string flags = program;
				program = tevrin;
				copy_model("player.mdl", "in.mdl");
				Running rewriting = start_run({ "in.mdl", "out.mdl", "8" },
				    out.path);
				program = flags;
				ASSERT_TRUE(waits_in_a_write(rewriting.pid));
				kill(rewriting.pid, sig);
				ASSERT_TRUE(
				    ends_within(rewriting.pid, std::chrono::milliseconds(100)));
				o = finish(rewriting);
				EXPECT_EQ(o.signal, sig);
				EXPECT_EQ(listing().size(), MODELS + 1u + !terminal)
				    << "the models, in.mdl, fifo";
			}
	}
}

TEST_F(Hostile, AZipArchiveInterruptedAnywhereIsOldOrNew)
{
	NEEDS("python3");
	// A member of 8 MiB beside the model, so that the rewrite takes a
	// while to be interrupted in.
	std::string big(8 << 20, '\0');
	for (size_t i = 0; i < big.size(); i++)
		big[i] = static_cast<char>((i * 2654435761u) >> 13);
	write("big.bin", big);
	copy_model("player.mdl", "player.mdl");
	zip_tool(
	    { "make", "stored", "a.pk3", "progs/big.bin=big.bin", "progs/player.mdl=player.mdl" });
	unlink(path("big.bin").c_str());
	unlink(path("player.mdl").c_str());
	const std::string before = read("a.pk3");
	const std::vector<std::string> args = { "--set", "+holey", "-m", "*player*", "a.pk3" };
	auto start = std::chrono::steady_clock::now();
	ASSERT_EQ(run(args).status, 0);
	const auto took = std::chrono::steady_clock::now() - start;
	const std::string after = read("a.pk3");
	ASSERT_NE(after, before);
	const int signals[] = { SIGINT, SIGTERM, SIGHUP };
	int old = 0, changed = 0;
	for (int trial = 0; trial < 12; trial++) {
		SCOPED_TRACE("trial " + std::to_string(trial));
		write("a.pk3", before);
		Running running = start_run(args);
		std::this_thread::sleep_for(took * trial / 11);
		kill(running.pid, signals[trial % 3]);
		Outcome o = finish(running);
		const std::string now = read("a.pk3");
		EXPECT_TRUE(now == before || now == after);
		(now == before ? old : changed)++;
		// A run that ended by itself told its change; none leaves a file.
		if (o.signal == 0) {
			EXPECT_EQ(o.out, "a.pk3:progs/player.mdl\t0x00004000\tholey\n");
		}
		EXPECT_EQ(listing(), std::vector<std::string>{ "a.pk3" });
	}
	std::cout << old << " runs left the archive as it was, " << changed << " changed it\n";
}

// The process that strace, `strace_pid`, runs, once it is stopped in the
// system call numbered `call`; -1 when it is not, within ten seconds.
static pid_t traced_in_call(pid_t strace_pid, int call)
{
	const std::string children = "/proc/" + std::to_string(strace_pid) + "/task/" +
	    std::to_string(strace_pid) + "/children";
	for (int i = 0; i < 2000; i++) {
		const pid_t traced = static_cast<pid_t>(atoi(read_file(children).c_str()));
		if (traced > 0 &&
		    read_file("/proc/" + std::to_string(traced) + "/syscall")
			    .rfind(std::to_string(call) + " ", 0) == 0)
			return traced;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return -1;
}

// An interrupt that comes as the temporary file of a replacement is made,
// before its handler is in place, waits for it: the file is removed.
TEST_F(Hostile, AnInterruptAsTheTemporaryFileIsMadeLeavesNothing)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	NEEDS("python3");
	constexpr int RT_SIGACTION = 13;  // on x86-64
	const std::string flags = tevrin_flags_path();
	const struct {
		const char *what;
		std::string exe;
		std::vector<std::string> args;
	} scenarios[] = {
		{ "a rewrite to a new model", tevrin, { "in.mdl", "out.mdl", "8" } },
		{ "a rewrite onto a model", tevrin, { "in.mdl", "old.mdl", "8" } },
		{ "a change in a zip archive", flags, { "--set", "+holey", "-m", "*", "a.pk3" } },
	};
	copy_model("player.mdl", "in.mdl");
	copy_model("bolt.mdl", "old.mdl");
	zip_tool({ "make", "deflated", "a.pk3", "progs/player.mdl=in.mdl" });
	const std::vector<std::string> names = listing();
	std::vector<std::string> bytes;
	for (const std::string &name : names)
		bytes.push_back(read(name));
	const auto restore = [&] {
		for (std::size_t i = 0; i < names.size(); i++)
			write(names[i], bytes[i]);
		unlink(path("out.mdl").c_str());
	};
	for (const auto &s : scenarios) {
		SCOPED_TRACE(s.what);
		// The first call of rt_sigaction for SIGTERM once the temporary
		// file is made: SIGINT's handler is set, SIGTERM's not yet.
		Running logged = start_run(under_strace({ "-o", path("calls.log") }, s.exe, s.args),
		    "", "strace");
		finish(logged);
		int nth = 0;
		bool made = false;
		for (const Call &call : calls_from(read("calls.log"), "")) {
			made = made || call.line.find("O_EXCL") != std::string::npos;
			if (made && call.name == "rt_sigaction" &&
			    call.line.find("SIGTERM") != std::string::npos) {
				nth = call.nth;
				break;
			}
		}
		ASSERT_GT(nth, 0) << "no SIGTERM handler set after the temporary file is made";
		restore();
		unlink(path("calls.log").c_str());
		Running held = start_injected("rt_sigaction:delay_enter=1000000:when=" +
			std::to_string(nth),
		    s.exe, s.args);
		const pid_t traced = traced_in_call(held.pid, RT_SIGACTION);
		ASSERT_GT(traced, 0);
		kill(traced, SIGTERM);
		finish(held);
		EXPECT_EQ(listing(), names);
		for (std::size_t i = 0; i < names.size(); i++)
			EXPECT_EQ(read(names[i]), bytes[i]) << names[i];
	}
}

TEST_F(Hostile, TwoChangesOfOneZipArchiveAtOnceGiveTheirUnion)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	NEEDS("python3");
	copy_model("player.mdl", "player.mdl");
	copy_model("bolt.mdl", "bolt.mdl");
	zip_tool({ "make", "deflated", "a.pk3", "progs/bolt.mdl=bolt.mdl",
	    "progs/player.mdl=player.mdl" });
	// The first holds its rename back, the new archive written; the second
	// waits for the lock, and then reads the archive the first made.
	Running first = start_injected("rename:delay_enter=800000", program,
	    { "--set", "+holey", "-m", "*player*", "a.pk3" });
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	Outcome second = run({ "--set", "+rotate", "-m", "*", "a.pk3" });
	expect_outcome(finish(first), "a.pk3:progs/player.mdl\t0x00004000\tholey\n", "", 0);
	expect_outcome(second,
	    "a.pk3:progs/bolt.mdl\t0x00000008\trotate\n"
	    "a.pk3:progs/player.mdl\t0x00004008\trotate,holey\n",
	    "", 0);
	expect_outcome(run({ "a.pk3" }),
	    "a.pk3:progs/bolt.mdl\t0x00000008\trotate\n"
	    "a.pk3:progs/player.mdl\t0x00004008\trotate,holey\n",
	    "", 0);
}

TEST_F(Hostile, TwoChangesOfOneModelAtOnceGiveTheirUnion)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	// The first holds its write back for a second, the value read; the
	// second starts meanwhile, and must read what the first wrote.
	write("m.mdl", model("IDPO", 6, 0));
	Running first = start_held_at_its_write(program, { "--set", "+holey", "m.mdl" });
	Outcome second = run({ "--set", "+rotate", "m.mdl" });
	Outcome held = finish(first);
	expect_outcome(held, "m.mdl\t0x00004000\tholey\n", "", 0);
	expect_outcome(second, "m.mdl\t0x00004008\trotate,holey\n", "", 0);
	EXPECT_EQ(flags_of(read("m.mdl")), 0x4008u);

	// And free running, many times over.
	for (int trial = 0; trial < 20; trial++) {
		write("m.mdl", model("IDPO", 6, 0));
		Running a = start_run({ "--set", "+holey", "m.mdl" });
		Running b = start_run({ "--set", "+rotate", "m.mdl" });
		EXPECT_EQ(finish(a).status, 0);
		EXPECT_EQ(finish(b).status, 0);
		EXPECT_EQ(flags_of(read("m.mdl")), 0x4008u) << "trial " << trial;
	}
}

TEST_F(Hostile, AChangeBesideARewriteInPlaceGivesOneProgramsResult)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	// tevrin writes OUT in place, as it has two names, and holds back the
	// write of its flag byte; tevrin-flags changes OUT meanwhile.
	copy_model("player.mdl", "in.mdl");
	write("out.mdl", model("IDPO", 6, 0));
	ASSERT_EQ(link(path("out.mdl").c_str(), path("other.mdl").c_str()), 0);
	Running rewrite = start_held_at_its_write(tevrin, { "in.mdl", "out.mdl", "8" });
	Outcome change = run({ "--set", "0x4000", "out.mdl" });
	EXPECT_EQ(finish(rewrite).out, writing("OUT.MDL", 8));
	expect_outcome(change, "out.mdl\t0x00004000\tholey\n", "", 0);
	// tevrin's model, and then tevrin-flags' change of it: never a mix.
	EXPECT_EQ(read("out.mdl"), with_flags(read("in.mdl"), 0x4000));
}

TEST_F(Hostile, AFifoSwappedInAfterTheLookIsNeverWaitedOn)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	// The model is replaced by a FIFO while the program is held just
	// before it opens it: named on the command line, and found by -r.
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	const std::pair<std::vector<std::string>, std::string> runs[] = {
		{ { "a.mdl" }, "a.mdl" },
		{ { "-r", "id1" }, "id1/a.mdl" },
	};
	for (const auto &[args, shown] : runs) {
		SCOPED_TRACE(shown);
		const std::string file = shown;
		write(file, model("IDPO", 6, 8));
		const int nth = nth_call(args, "a.mdl", "openat");
		ASSERT_GT(nth, 0);
		Running held = start_injected("openat:delay_enter=500000:when=" +
			std::to_string(nth),
		    program, args);
		std::this_thread::sleep_for(std::chrono::milliseconds(250));
		unlink(path(file).c_str());
		ASSERT_EQ(mkfifo(path(file).c_str(), 0644), 0);
		// Never waited on: it ends by itself, saying what the file is.
		const auto start = std::chrono::steady_clock::now();
		Outcome o = finish(held);
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
		expect_outcome(o, "", "tevrin-flags: " + shown + ": is not a regular file\n", 1);
		unlink(path(file).c_str());
	}
}

TEST_F(Hostile, AFolderSwappedForALinkDuringAWalkIsNotFollowed)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	for (const char *folder : { "id1", "id1/progs", "elsewhere" })
		ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	write("id1/progs/a.mdl", model("IDPO", 6, 1));
	write("elsewhere/secret.mdl", model("IDPO", 6, 2));
	const int nth = nth_call({ "-r", "id1" }, "", "openat", 1, "progs\"");
	ASSERT_GT(nth, 0);
	Running held = start_injected("openat:delay_enter=500000:when=" + std::to_string(nth),
	    program, { "-r", "id1" });
	std::this_thread::sleep_for(std::chrono::milliseconds(250));
	std::filesystem::rename(path("id1/progs"), path("moved"));
	ASSERT_EQ(symlink("../elsewhere", path("id1/progs").c_str()), 0);
	expect_outcome(finish(held), "", "", 0);
}

TEST_F(Hostile, NamesCannotForgeALineOrDriveATerminal)
{
	// In a pipe: one line, its fields where they belong.
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	write("id1/x.mdl\t0x00004000\tholey\nforged.mdl", model("IDPO", 6, 0));
	write("id1/back\\slash.mdl", model("IDPO", 6, 8));
	expect_outcome(run({ "-r", "id1" }),
	    "id1/back\\\\slash.mdl\t0x00000008\trotate\n"
	    "id1/x.mdl\\t0x00004000\\tholey\\nforged.mdl\t0x00000000\t-\n",
	    "", 0);
	// On standard error, and on a terminal, a control character is "?":
	// an escape sequence that would set the terminal's title, a C1 control
	// in UTF-8.
	const std::string title = "t\x1B]0;owned\x07.mdl",
			  c1 = "c\xC2\x9B"
			       "31m.mdl";
	write(title, "no model in here, not even the start of a header of one.........");
	write(c1, model("IDPO", 6, 8));
	expect_outcome(run({ title, "missing\n.mdl" }), "",
	    "tevrin-flags: t?]0;owned?.mdl: not a Quake model\n"
	    "tevrin-flags: missing?.mdl: No such file or directory\n",
	    1);
	NEEDS("script");
	Outcome o = run_after("exec script -qec \"\\\"$0\\\" '" + c1 + "'\" /dev/null", {});
	EXPECT_EQ(o.out, "c?31m.mdl  0x00000008  rotate\r\n");
}

TEST_F(Hostile, JsonNamesThatAreNotUtf8CanBeOpenedAgain)
{
	// One is é in Latin-1, the other in UTF-8: JSON shows both as "é", and
	// the bytes of the first beside it.
	write("\xE9.mdl", model("IDPO", 6, 1));
	write("\xC3\xA9.mdl", model("IDPO", 6, 2));
	Outcome o = run({ "--json", "\xE9.mdl", "\xC3\xA9.mdl" });
	EXPECT_EQ(o.out,
	    "{\"file\":\"\\u00e9.mdl\",\"file_bytes\":\"6S5tZGw=\",\"member\":null,\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":1,\"effects\":[\"rocket\"]}\n"
	    "{\"file\":\"\xC3\xA9.mdl\",\"member\":null,\"format\":\"IDPO\",\"version\":6,\"flags\":2,"
	    "\"effects\":[\"grenade\"]}\n");
	const std::string bytes = from_base64("6S5tZGw=");
	EXPECT_EQ(flags_of(read(bytes)), 1u);
	// A member's name too.
	write("pak0.pak", pak({ { "progs/\xFF.mdl", model("IDPO", 6, 8) } }));
	o = run({ "--json", "pak0.pak" });
	EXPECT_NE(o.out.find(",\"member_bytes\":\"cHJvZ3Mv/y5tZGw=\","), std::string::npos)
	    << o.out;
}

TEST_F(Hostile, MessagesTellTheTruth)
{
	if (std::string why = why_not_under_strace(); !why.empty())
		GTEST_SKIP() << why;
	write("pak0.pak", pak({ { "progs/a.mdl", model("IDPO", 6, 8) } }));
	// The size of the archive cannot be read: the system's word for it.
	const int size_call = nth_call({ "pak0.pak" }, "pak0.pak", "newfstatat", 2);
	ASSERT_GT(size_call, 0);
	Running failing = start_injected("newfstatat:error=EIO:when=" + std::to_string(size_call),
	    program, { "pak0.pak" });
	expect_outcome(finish(failing), "", "tevrin-flags: pak0.pak: Input/output error\n", 1);

	// The archive is cut short while it is read: before its directory, and
	// inside a member.
	const std::string archive = read("pak0.pak");
	// The reads: the first bytes, the directory, the member's header.
	const std::pair<int, std::string> cuts[] = {
		{ 2, "tevrin-flags: pak0.pak: ends before its directory\n" },
		{ 3, "tevrin-flags: pak0.pak: ends inside member progs/a.mdl\n" },
	};
	for (const auto &[read_number, message] : cuts) {
		SCOPED_TRACE(message);
		write("pak0.pak", archive);
		const int nth = nth_call({ "pak0.pak" }, "pak0.pak", "pread64", read_number);
		ASSERT_GT(nth, 0);
		Running held = start_injected("pread64:delay_enter=500000:when=" +
			std::to_string(nth),
		    program, { "pak0.pak" });
		std::this_thread::sleep_for(std::chrono::milliseconds(250));
		// To the end of the header alone: no directory, no member.
		ASSERT_EQ(truncate(path("pak0.pak").c_str(), 12), 0);
		expect_outcome(finish(held), "", message, 1);
	}

	// The root of a walk cannot be looked at: the system's word, not that it
	// is a folder.
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	const int root_call = nth_call({ "-r", "id1" }, "id1", "newfstatat");
	ASSERT_GT(root_call, 0);
	Running root = start_injected("newfstatat:error=EIO:when=" + std::to_string(root_call),
	    program, { "-r", "id1" });
	expect_outcome(finish(root), "", "tevrin-flags: id1: Input/output error\n", 1);
}

TEST_F(Hostile, AnArchiveThatClaimsAHugeDirectoryNeedsLittleMemory)
{
#if defined(TEVRIN_SANITIZED)
	GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit";
#endif
	if (getenv("TEVRIN_RUNNER") != nullptr)
		GTEST_SKIP() << "the program runs under " << getenv("TEVRIN_RUNNER");
	// 4 KiB on the disk, a directory of 64 MiB of empty entries.
	write("huge.pak", pak_header(12, 64u << 20));
	ASSERT_EQ(truncate(path("huge.pak").c_str(), 12 + (64LL << 20)), 0);
	write("m.mdl", model("IDPO", 6, 8));
	Outcome o = run_after("ulimit -v 32768", { "huge.pak", "m.mdl" });
	expect_outcome(o, "m.mdl\t0x00000008\trotate\n", "", 0);
}

TEST_F(Hostile, AHelpOrAVersionThatCannotBeWrittenIsSaid)
{
	for (const char *option : { "--help", "--version" }) {
		SCOPED_TRACE(option);
		Outcome o = run({ option }, "/dev/full");
		EXPECT_EQ(o.err, "tevrin-flags: standard output: No space left on device\n");
		EXPECT_EQ(o.status, 1);
	}
}

TEST_F(Hostile, ATreeDeeperThanAnyPathIsWalkedToItsBottom)
{
	// 400 folders of 20 characters: a path of 8,400 bytes and more, twice
	// what a system call takes. Made, and removed, a folder at a time.
	std::vector<int> folders = { open(dir.c_str(), O_RDONLY | O_DIRECTORY) };
	const std::string name(20, 'd');
	std::string shown = "deep";
	ASSERT_EQ(mkdirat(folders.back(), "deep", 0755), 0);
	folders.push_back(openat(folders.back(), "deep", O_RDONLY | O_DIRECTORY));
	for (int depth = 0; depth < 400; depth++) {
		ASSERT_EQ(mkdirat(folders.back(), name.c_str(), 0755), 0);
		folders.push_back(openat(folders.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
		ASSERT_GE(folders.back(), 0);
		shown += "/" + name;
	}
	const std::string bytes = model("IDPO", 6, 8);
	const int fd = openat(folders.back(), "bottom.mdl", O_WRONLY | O_CREAT, 0644);
	ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
	close(fd);
	ASSERT_GT(shown.size(), 8400u);

	expect_outcome(run({ "-r", "deep" }), shown + "/bottom.mdl\t0x00000008\trotate\n", "", 0);

	unlinkat(folders.back(), "bottom.mdl", 0);
	for (size_t i = folders.size() - 1; i > 0; i--) {
		close(folders[i]);
		unlinkat(folders[i - 1], i == 1 ? "deep" : name.c_str(), AT_REMOVEDIR);
	}
	close(folders[0]);
}

}  // namespace
