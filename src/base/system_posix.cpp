// POSIX services: the standard streams, terminals, files, interrupts and
// file identity. The locks, the flush to the disk and the kernel's copies
// differ between the systems: system_linux.cpp, system_macos.cpp.
#include "base/system.h"

#include "base/exit_status.h"
#include "base/identity_posix.h"
#include "base/interrupts_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

char **arguments_in_utf8(int *, char **argv)
{
	return argv;
}

void ensure_standard_streams()
{
	// One call asks of all three: a closed one is POLLNVAL. Each is then
	// the lowest free number when it is opened.
	struct pollfd streams[3] = { { STDIN_FILENO, 0, 0 }, { STDOUT_FILENO, 0, 0 },
		{ STDERR_FILENO, 0, 0 } };
	if (poll(streams, 3, 0) < 0)
		return;
	for (const struct pollfd &stream : streams)
		if ((stream.revents & POLLNVAL) && open("/dev/null", O_RDONLY) < 0)
			_exit(STATUS_REFUSED);
}

bool is_terminal(int fd)
{
	return isatty(fd) == 1;
}

size_t terminal_columns(int fd)
{
	struct winsize size = {};
	if (!is_terminal(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0)
		return 0;
	return size.ws_col;
}

// A terminal is never a program's own window: whoever opened it is there
// after the program ends.
console_facts read_console_facts()
{
	return console_facts{};
}

void wait_for_key() {}

void set_window_title(const char *) {}

bool program_folder(char *, size_t)
{
	return false;
}

bool code_page_character(unsigned char, char *, size_t)
{
	return false;
}

bool device_names_reserved()
{
	return false;
}

bool output_is_utf8()
{
	// The locale is read only here, when an inverted question mark is shown.
	bool utf8 = is_terminal(STDOUT_FILENO) && setlocale(LC_CTYPE, "") != nullptr &&
	    strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
	setlocale(LC_CTYPE, "C");
	return utf8;
}

int open_input(const char *name)
{
	return open(name, O_RDONLY | O_CLOEXEC);
}

int open_for_update(const char *name)
{
	return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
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

long long write_some(int fd, const void *buffer, size_t size)
{
	ssize_t n;
	while ((n = write(fd, buffer, size)) < 0 && errno == EINTR)
		continue;
	return n;
}

long long write_some_at(int fd, const void *buffer, size_t size, long long offset)
{
	ssize_t n;
	while ((n = pwrite(fd, buffer, size, static_cast<off_t>(offset))) < 0 && errno == EINTR)
		continue;
	return n;
}

bool is_regular_file(int fd)
{
	struct stat st;
	return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

deferred_interrupts defer_interrupts()
{
	static_assert(sizeof(sigset_t) <= sizeof deferred_interrupts::saved);
	deferred_interrupts deferred;
	sigset_t set;
	sigemptyset(&set);
	for (int sig : INTERRUPTS)
		sigaddset(&set, sig);
	sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t *>(deferred.saved));
	return deferred;
}

void allow_interrupts(const deferred_interrupts &deferred)
{
	sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t *>(deferred.saved), nullptr);
}

bool interrupt_waiting()
{
	sigset_t waiting;
	if (sigpending(&waiting) != 0)
		return false;
	for (int sig : INTERRUPTS)
		if (sigismember(&waiting, sig) == 1)
			return true;
	return false;
}

// The alarm of write_within only breaks into a write that waits.
static void wake(int) {}

bool write_within(int fd, const char *text, size_t size, int milliseconds)
{
	// An alarm that interrupts the write (no SA_RESTART), then the end of
	// it and of its handler.
	struct sigaction quiet = {}, before;
	quiet.sa_handler = wake;
	sigemptyset(&quiet.sa_mask);
	if (sigaction(SIGALRM, &quiet, &before) != 0)
		return false;
	struct itimerval alarm = {}, none = {}, previous;
	alarm.it_value.tv_sec = milliseconds / 1000;
	alarm.it_value.tv_usec = milliseconds % 1000 * 1000;
	bool written = setitimer(ITIMER_REAL, &alarm, &previous) == 0;
	while (written && size > 0) {
		const ssize_t n = write(fd, text, size);
		written = n > 0;
		if (written) {
			text += n;
			size -= static_cast<size_t>(n);
		}
	}
	setitimer(ITIMER_REAL, &none, nullptr);
	sigaction(SIGALRM, &before, nullptr);
	return written;
}

file_identity compare_files(int fd, const char *name)
{
	struct stat open_one, named_one;

	if (fstat(fd, &open_one) != 0)
		return file_identity::UNKNOWN;
	if (stat(name, &named_one) != 0)
		return errno == ENOENT ? file_identity::DIFFERENT : file_identity::UNKNOWN;
	return same_identity(open_one, named_one) ? file_identity::SAME : file_identity::DIFFERENT;
}
