// POSIX services: terminals, file identity, removal of an incomplete output
// model on failure or on a signal, and the kernel's file copy on Linux.
#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// One file is one device and file number, whatever names lead to it.
static bool same_identity(const struct stat &a, const struct stat &b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(FILE *stream, const char *name)
{
	struct stat open_one, named_one;

	return fstat(fileno(stream), &open_one) == 0 && stat(name, &named_one) == 0 &&
	    same_identity(open_one, named_one);
}

FILE *create_output(const char *name)
{
	return fopen(name, "wb");
}

// The resolved path of the incomplete output, kept ready for a signal
// handler, which may only unlink it.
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

void protect_output(FILE *stream, const char *name)
{
	struct stat open_one, named_one;
	char resolved[PATH_MAX];

	if (fstat(fileno(stream), &open_one) != 0 || !S_ISREG(open_one.st_mode))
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

void discard_output()
{
	if (incomplete_armed)
		unlink(incomplete_path);
	keep_output();
}

void keep_output()
{
	incomplete_armed = 0;
	if (!caught)
		return;
	int i = 0;
	for (int sig : FATAL_SIGNALS)
		sigaction(sig, &previous[i++], nullptr);
	caught = false;
}

void kernel_copy(FILE *in, FILE *out)
{
#if defined(__linux__)
	// copy_file_range moves the data inside the kernel and advances both
	// file offsets. It stops at the end of the input, where it cannot (a
	// pipe, a device) and where it fails; the caller's own loop then copies
	// what remains and reports a real error on the side where it lies.
	ssize_t n;
	while ((n = copy_file_range(fileno(in), nullptr, fileno(out), nullptr,
	    1 << 30, 0)) > 0 || (n < 0 && errno == EINTR))
		continue;
#else
	(void)in;
	(void)out;
#endif
}
