// POSIX services: terminals, files, file identity, removal of an incomplete
// output model on failure or on a signal, and the kernel's file copy on
// Linux.
#include "base/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

bool stdout_is_terminal()
{
	static const bool terminal = isatty(STDOUT_FILENO) == 1;
	return terminal;
}

bool terminal_is_utf8()
{
	static int utf8 = -1;

	// The locale is read only here, when an inverted question mark is shown.
	if (utf8 < 0) {
		utf8 = stdout_is_terminal() && setlocale(LC_CTYPE, "") != nullptr &&
		    strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
		setlocale(LC_CTYPE, "C");
	}
	return utf8 == 1;
}

int open_input(const char *name)
{
	return open(name, O_RDONLY | O_CLOEXEC);
}

bool close_file(int fd)
{
	return close(fd) == 0;
}

long long read_some(int fd, void *buffer, size_t size)
{
	ssize_t n;
	while ((n = read(fd, buffer, size)) < 0 && errno == EINTR)
		continue;
	return n;
}

long long read_some_at(int fd, void *buffer, size_t size, long long offset)
{
	ssize_t n;
	while ((n = pread(fd, buffer, size, static_cast<off_t>(offset))) < 0 && errno == EINTR)
		continue;
	return n;
}

long long write_some(int fd, const void *buffer, size_t size)
{
	ssize_t n;
	while ((n = write(fd, buffer, size)) < 0 && errno == EINTR)
		continue;
	return n;
}

void kernel_copy(int in, int out)
{
#if defined(__linux__)
	// copy_file_range moves the data inside the kernel and advances both
	// file offsets. It stops at the end of the input, where it cannot (a
	// pipe, a device) and where it fails; the caller's own loop then copies
	// what remains and reports a real error on the side where it lies.
	ssize_t n;
	while ((n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0 ||
	    (n < 0 && errno == EINTR))
		continue;
#else
	(void)in;
	(void)out;
#endif
}

// One file is one device and file number, whatever names lead to it.
static bool same_identity(const struct stat &a, const struct stat &b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(int fd, const char *name)
{
	struct stat open_one, named_one;

	return fstat(fd, &open_one) == 0 && stat(name, &named_one) == 0 &&
	    same_identity(open_one, named_one);
}

// What a signal handler needs to remove the incomplete output: its resolved
// path, ready to unlink, and whether it is still incomplete.
static char incomplete_path[PATH_MAX];
static volatile sig_atomic_t incomplete_armed;

// The signals that end the program while the output is incomplete, and what
// they did before: a signal that was ignored when tevrin started stays so.
static const int FATAL_SIGNALS[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE };
static struct sigaction previous[sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]];
static bool caught;

static void remove_and_die(int sig)
{
	if (incomplete_armed)
		unlink(incomplete_path);
	signal(sig, SIG_DFL);
	raise(sig);
}

// Remembers the output as incomplete, so that an interrupting signal removes
// it; only a regular file, and only the one the name leads to now.
static void protect(int fd, const char *name)
{
	struct stat open_one, named_one;
	char resolved[PATH_MAX];

	if (fstat(fd, &open_one) != 0 || !S_ISREG(open_one.st_mode))
		return;
	if (!realpath(name, resolved) || stat(resolved, &named_one) != 0 ||
	    !same_identity(open_one, named_one))
		return;
	memcpy(incomplete_path, resolved, sizeof incomplete_path);
	incomplete_armed = 1;

	struct sigaction action = {};
	action.sa_handler = remove_and_die;
	sigemptyset(&action.sa_mask);
	for (int sig : FATAL_SIGNALS)
		sigaddset(&action.sa_mask, sig);
	int i = 0;
	for (int sig : FATAL_SIGNALS) {
		sigaction(sig, nullptr, &previous[i]);
		if (previous[i].sa_handler != SIG_IGN)
			sigaction(sig, &action, nullptr);
		i++;
	}
	caught = true;
}

// The output is complete or gone: a signal no longer removes anything.
static void unprotect()
{
	incomplete_armed = 0;
	if (!caught)
		return;
	int i = 0;
	for (int sig : FATAL_SIGNALS)
		sigaction(sig, &previous[i++], nullptr);
	caught = false;
}

bool create_output(const char *name, output_file *out)
{
	out->fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	if (out->fd < 0)
		return false;
	out->path = name;
	protect(out->fd, name);
	return true;
}

bool commit_output(output_file *out)
{
	bool closed = close(out->fd) == 0;
	out->fd = -1;
	if (!closed && incomplete_armed)
		unlink(incomplete_path);
	unprotect();
	return closed;
}

void discard_output(output_file *out)
{
	close(out->fd);
	out->fd = -1;
	if (incomplete_armed)
		unlink(incomplete_path);
	unprotect();
}
