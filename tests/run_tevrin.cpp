/*
 * Runs a program as a child process inside a test's own folder and turns its output and its end
 * into an Outcome. SetUp must come first, because start_run relies on the folder and program path
 * it stores. start_run forks with a pipe on each output stream and hands back a Running; finish
 * empties the pipes, waits for the child and marks the Running as done. A Running dropped before
 * that kills its child. The environment variables TEVRIN and TEVRIN_RUNNER decide what is run and
 * through what.
 */
#include "run_tevrin.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#if defined(__linux__)
#include <linux/fs.h>
#endif

bool for_windows()
{
	const char *program = getenv("TEVRIN");
	std::string name = program != nullptr ? program : "";
	// The size test comes first because size() - 4 would wrap around on a shorter name and compare
	// would throw.
	return name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
}

std::string tevrin_flags_path()
{
	const char *tevrin = getenv("TEVRIN");
	const std::filesystem::path beside =
	    std::filesystem::path(tevrin != nullptr ? tevrin : "").parent_path() /
	    (for_windows() ? "tevrin-flags.exe" : "tevrin-flags");
	return beside.string();
}

bool installed(const std::string &program)
{
	const char *path = getenv("PATH");
	std::stringstream folders(path != nullptr ? path : "");
	for (std::string folder; std::getline(folders, folder, ':');)
		if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
			return true;
	return false;
}

std::string missing(const std::string &tool)
{
	const bool here = tool == "bash-completion" ?
	    access("/usr/share/bash-completion/bash_completion", R_OK) == 0 :
	    installed(tool);
	return here ? "" : tool + " is not installed";
}

std::string why_not_under_strace()
{
	if (for_windows())
		return "the Windows build runs under Wine";
#if defined(TEVRIN_SANITIZED)
	return "the sanitizers' runtime cannot run under strace";
#endif
	if (getenv("TEVRIN_RUNNER") != nullptr)
		return std::string("the program runs under ") + getenv("TEVRIN_RUNNER");
	if (!installed("strace"))
		return "strace is not installed";
	return "";
}

std::string data_file(const std::string &name)
{
	return std::string(TEVRIN_DATA) + "/" + name;
}

std::string read_file(const std::string &path)
{
	// A file that cannot be opened reads as an empty string, so an empty result does not prove
	// that the file exists.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

std::vector<Call> calls_from(const std::string &log, const std::string &marker)
{
	std::vector<Call> calls;
	std::map<std::string, int> seen;
	bool started = false;
	std::istringstream lines(log);
	for (std::string line; std::getline(lines, line);) {
		// In "4217 openat(AT_FDCWD, ..." the name starts at 5 and the parenthesis is at 11, which
		// gives "openat". Lines about signals, exits or resumed calls yield no plain name and are
		// dropped.
		size_t at = line.find_first_not_of("0123456789 ");
		size_t paren = line.find('(', at);
		if (at == std::string::npos || paren == std::string::npos)
			continue;
		std::string name = line.substr(at, paren - at);
		if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") !=
		    std::string::npos)
			continue;
		// Counted before the marker is looked for, so that nth covers the calls left out of the
		// result too.
		int nth = ++seen[name];
		// Once true, this stays true. execve cannot start the list: its line quotes the program's
		// arguments, and so may name the marker before the program has touched the file.
		started = started ||
		    (name != "execve" &&
			(marker.empty() || line.find("\"" + marker + "\"") != std::string::npos));
		// Ending the process cannot fail in a way the program could answer.
		if (started && name != "exit_group" && name != "exit")
			calls.push_back({ name, nth, line.substr(at) });
	}
	return calls;
}

void expect_outcome(const Outcome &o, const std::string &out, const std::string &err, int status)
{
	EXPECT_EQ(o.out, out);
	EXPECT_EQ(o.err, err);
	EXPECT_EQ(o.status, status);
}

std::string shown(const std::vector<std::string> &args)
{
	std::string text;
	for (const auto &arg : args)
		text += "[" + arg + "]";
	return text;
}

Running::Running(Running &&other) noexcept
    : pid(other.pid), out_fd(other.out_fd), err_fd(other.err_fd)
{
	// The emptied object must own nothing, or its destructor would kill the child and close the
	// pipes just handed over.
	other.pid = other.out_fd = other.err_fd = -1;
}

Running &Running::operator=(Running &&other) noexcept
{
	// The run this held ends when `other`, now holding it, is destroyed.
	std::swap(pid, other.pid);
	std::swap(out_fd, other.out_fd);
	std::swap(err_fd, other.err_fd);
	return *this;
}

Running::~Running()
{
	// After finish the pid is -1 and only the pipes are left to close. The test also keeps kill
	// from getting 0 or -1, which address whole groups of processes.
	if (pid > 0) {
		kill(pid, SIGKILL);
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
			continue;
	}
	for (int fd : { out_fd, err_fd })
		if (fd >= 0)
			close(fd);
}

void InTempDir::SetUp()
{
	char name[] = "/tmp/tevrin-test-XXXXXX";
	ASSERT_NE(mkdtemp(name), nullptr);
	// Stored before TEVRIN is checked, so that TearDown can remove the folder even when that check
	// fails.
	dir = name;
	const char *tevrin = getenv("TEVRIN");
	ASSERT_NE(tevrin, nullptr) << "TEVRIN names no program";
	program = tevrin;
}

// Sets or clears the immutable attribute; false where the file system has
// none, and on systems other than Linux.
static bool set_immutable(const std::string &file, bool on)
{
#if !defined(__linux__)
	(void)file;
	(void)on;
	return false;
#else
	// O_NONBLOCK keeps the open from waiting for a writer if the file is a FIFO.
	int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	int flags = 0;
	// The present flags are read first so that only the immutable bit changes; if that read fails,
	// nothing is set.
	bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
	flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
	done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
	close(fd);
	return done;
#endif
}

// A pipe whose ends no program this one starts inherits: at once with
// pipe2 on Linux; macOS has none.
static bool pipe_closed_on_exec(int ends[2])
{
#if defined(__linux__)
	return pipe2(ends, O_CLOEXEC) == 0;
#else
	return pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
	    fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
#endif
}

bool lock_as_the_programs_do(int fd)
{
#if defined(__linux__)
	// Zeroed start and length mean the whole file, and an open file description lock requires
	// l_pid to be 0.
	struct flock lock = {};
	lock.l_type = F_WRLCK;
	return fcntl(fd, F_OFD_SETLK, &lock) == 0;
#else
	return flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

bool InTempDir::make_unwritable(const std::string &name)
{
	struct stat st;
	if (stat(path(name).c_str(), &st) != 0)
		return false;
	if (geteuid() != 0)
		return chmod(path(name).c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0;
	if (!set_immutable(path(name), true))
		return false;
	// Noted only once the attribute is set, for TearDown to clear.
	immutable.push_back(name);
	return true;
}

void InTempDir::TearDown()
{
	// This must precede the removal: not even root can delete an immutable file.
	for (const auto &name : immutable)
		set_immutable(path(name), false);
	std::error_code ignored;
	std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
	    std::filesystem::perm_options::add, ignored);
	std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> InTempDir::listing() const
{
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(dir))
		names.push_back(entry.path().filename().string());
	// Directory order is unspecified. Sorting goes by byte value, so "Out.Mdl" comes before
	// "a_rather_long_name.bak".
	std::sort(names.begin(), names.end());
	return names;
}

Outcome InTempDir::run_after(const std::string &commands, const std::vector<std::string> &args)
{
	// The shell takes the word after the script as $0 and the rest as $@, so arguments need no
	// quoting. exec replaces the shell, which makes the status or signal seen by finish the
	// program's own.
	std::vector<std::string> shell_args = { "-c", commands + "; exec \"$0\" \"$@\"", program };
	shell_args.insert(shell_args.end(), args.begin(), args.end());
	Running running = start_run(shell_args, "", "/bin/sh");
	return finish(running);
}

std::string InTempDir::zip_tool(const std::vector<std::string> &args)
{
	std::vector<std::string> all = { std::string(TEVRIN_DATA) + "/../zip_tool.py" };
	all.insert(all.end(), args.begin(), args.end());
	Running running = start_run(all, "", "python3");
	Outcome o = finish(running);
	EXPECT_EQ(o.status, 0) << shown(args) << ": " << o.err;
	return o.out;
}

void InTempDir::check(const Case &c)
{
	SCOPED_TRACE(shown(c.args));
	Outcome o = run(c.args);
	EXPECT_EQ(o.out, for_windows() ? c.windows_out.value_or(c.out) : c.out);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, for_windows() ? c.windows_status.value_or(c.status) : c.status);
}

// Reads both pipes to their end at once, so that neither can fill and stall
// the child.
static void drain(int out_fd, int err_fd, Outcome &outcome)
{
	// poll skips negative descriptors, so setting fd to -1 retires a stream that has ended.
	struct pollfd fds[2] = { { out_fd, POLLIN, 0 }, { err_fd, POLLIN, 0 } };
	std::string *sinks[2] = { &outcome.out, &outcome.err };
	int open_count = 0;
	for (auto &p : fds)
		open_count += p.fd >= 0;
	while (open_count > 0) {
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buffer[65536];
			ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
			if (n > 0) {
				sinks[i]->append(buffer, static_cast<size_t>(n));
			} else if (n == 0 || errno != EINTR) {
				// An interrupted read is tried again after the next poll; end of file or another
				// error ends this stream alone.
				fds[i].fd = -1;
				open_count--;
			}
		}
	}
}

Running InTempDir::start_run(const std::vector<std::string> &args, const std::string &stdout_path,
    const char *program)
{
	Running running;
	// The program under test may need a runner (valgrind, wine); another
	// program named by the test runs as it is.
	const char *runner = program == nullptr ? getenv("TEVRIN_RUNNER") : nullptr;
	// A TEVRIN_RUNNER that is set but empty also turns off the default of wine, and the program
	// then runs directly.
	if (program == nullptr && runner == nullptr && for_windows())
		runner = "wine";
	if (program == nullptr)
		program = this->program.c_str();
	std::vector<std::string> command;
	if (runner != nullptr && *runner != '\0') {
		std::istringstream words(runner);
		for (std::string word; words >> word;)
			command.push_back(word);
	}
	command.push_back(program);
	command.insert(command.end(), args.begin(), args.end());
	// These pointers lead into the strings of command, which must not change from here until the
	// exec.
	std::vector<char *> argv;
	for (auto &word : command)
		argv.push_back(word.data());
	argv.push_back(nullptr);

	int out_pipe[2], err_pipe[2];
	if (!pipe_closed_on_exec(out_pipe) || !pipe_closed_on_exec(err_pipe)) {
		ADD_FAILURE() << "pipe failed";
		return running;
	}
	// Wine's own diagnostics are not the program's. Set here: between fork
	// and exec, where another thread of the test may have held the
	// allocator's lock, nothing may allocate.
	setenv("WINEDEBUG", "-all", 0);
	pid_t child = fork();
	if (child == 0) {
		// No controlling terminal: whatever the program would send to one
		// stays out of the developer's screen.
		setsid();
		int null_in = open("/dev/null", O_RDONLY);
		dup2(null_in, 0);
		// A relative stdout_path is resolved here, before chdir, and so against the test's own
		// working directory. The copies dup2 makes at 1 and 2 stay open across the exec, unlike
		// the pipe ends themselves.
		if (stdout_path.empty())
			dup2(out_pipe[1], 1);
		else
			dup2(open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
		dup2(err_pipe[1], 2);
		if (chdir(dir.c_str()) != 0)
			_exit(126);
		execvp(argv[0], argv.data());
		// _exit, unlike exit, does not flush the output buffers copied from the test process. A
		// program that cannot be started shows up as status 127.
		_exit(127);
	}
	// While the parent held a write end, drain would never see the end of the output.
	close(out_pipe[1]);
	close(err_pipe[1]);
	running.pid = child;
	running.out_fd = out_pipe[0];
	running.err_fd = err_pipe[0];
	return running;
}

Outcome InTempDir::finish(Running &running)
{
	Outcome outcome;
	if (running.pid < 0)
		return outcome;
	// Emptied before the wait: a child blocked on a full pipe would never exit.
	drain(running.out_fd, running.err_fd, outcome);
	int wstatus = 0;
	while (waitpid(running.pid, &wstatus, 0) < 0 && errno == EINTR)
		continue;
	// The child has been reaped and its number may be reused, so the destructor must no longer
	// signal it.
	running.pid = -1;
	if (WIFEXITED(wstatus))
		outcome.status = WEXITSTATUS(wstatus);
	else if (WIFSIGNALED(wstatus))
		outcome.signal = WTERMSIG(wstatus);
	if (for_windows()) {
		for (std::string *text : { &outcome.out, &outcome.err }) {
			std::string lf;
			// Only a CR directly before an LF is dropped: "a\r\r\n" becomes "a\r\n", and a lone CR
			// is kept.
			for (size_t i = 0; i < text->size(); i++)
				if (!((*text)[i] == '\r' && i + 1 < text->size() &&
					(*text)[i + 1] == '\n'))
					lf += (*text)[i];
			*text = lf;
		}
	}
	return outcome;
}
