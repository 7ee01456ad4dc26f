// Replacing a file on POSIX: how its name is to be written, the new file,
// its attributes, the flush and the rename, and its removal on a signal.
#include "replace/replace.h"

#include "base/identity_posix.h"
#include "base/interrupts_posix.h"
#include "replace/replace_platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static_assert(PATH_SIZE >= PATH_MAX, "realpath writes up to PATH_MAX bytes");

// What a signal handler needs to remove the incomplete output: its path,
// ready to unlink, and whether it is still incomplete.
static char incomplete_path[PATH_SIZE];
static volatile sig_atomic_t incomplete_armed;

// The signals that end the program while the output is incomplete, and what
// they did before: a signal that was ignored when tevrin started stays so.
// A file-size limit is ignored meanwhile, so that a write past it fails
// with EFBIG rather than end the program.
static constexpr int SIGNAL_COUNT = INTERRUPT_COUNT;
static struct sigaction previous[SIGNAL_COUNT + 1];
static bool handlers_installed;

static void remove_and_die(int sig)
{
	if (incomplete_armed)
		unlink(incomplete_path);
	signal(sig, SIG_DFL);
	raise(sig);
}

void protect(output_file *, const char *path)
{
	if (path != nullptr && strlen(path) < sizeof incomplete_path) {
		strcpy(incomplete_path, path);
		incomplete_armed = 1;
	}

	struct sigaction action = {};
	action.sa_handler = remove_and_die;
	sigemptyset(&action.sa_mask);
	for (int sig : INTERRUPTS)
		sigaddset(&action.sa_mask, sig);
	for (int i = 0; i < SIGNAL_COUNT; i++) {
		sigaction(INTERRUPTS[i], nullptr, &previous[i]);
		if (previous[i].sa_handler != SIG_IGN)
			sigaction(INTERRUPTS[i], &action, nullptr);
	}
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGXFSZ, &ignore, &previous[SIGNAL_COUNT]);
	handlers_installed = true;
}

bool keep_when_closed(output_file *)
{
	return true;
}

void stop_protecting(output_file *, bool remove)
{
	if (remove && incomplete_armed)
		unlink(incomplete_path);
	incomplete_armed = 0;
	if (!handlers_installed)
		return;
	for (int i = 0; i < SIGNAL_COUNT; i++)
		sigaction(INTERRUPTS[i], &previous[i], nullptr);
	sigaction(SIGXFSZ, &previous[SIGNAL_COUNT], nullptr);
	handlers_installed = false;
}

const char PATH_SEPARATORS[] = "/";

bool open_in_place(const char *name, output_file *out)
{
	struct stat open_one, named_one;
	char resolved[PATH_SIZE];

	// Creates the output, or empties it, as fopen's "wb" does, once it
	// holds the file's lock, which keeps another program's change from
	// falling among the bytes of the copy. If the copy fails, only a
	// regular file is removed, and only the one the name leads to now; a
	// device or a pipe is left alone.
	if (strlen(name) >= sizeof out->path) {
		errno = ENAMETOOLONG;
		return false;
	}
	out->fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
	if (out->fd < 0)
		return false;
	strcpy(out->path, name);
	if (fstat(out->fd, &open_one) != 0 || !S_ISREG(open_one.st_mode))
		return true;
	lock_exclusively(out->fd);
	if (ftruncate(out->fd, 0) != 0) {
		close(out->fd);
		out->fd = -1;
		return false;
	}
	const bool found = realpath(name, resolved) != nullptr && stat(resolved, &named_one) == 0 &&
	    same_identity(open_one, named_one);
	protect(out, found ? resolved : nullptr);
	return true;
}

unsigned long long name_seed()
{
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return static_cast<unsigned long long>(now.tv_nsec) ^
	    (static_cast<unsigned long long>(now.tv_sec) << 30) ^
	    (static_cast<unsigned long long>(getpid()) << 40);
}

new_file create_new_file(const char *path, bool replaces, int *fd)
{
	// A replacement is the user's alone until it has the old model's mode.
	*fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
	if (*fd >= 0)
		return new_file::CREATED;
	if (errno == EEXIST)
		return new_file::EXISTS;
	return errno == EACCES || errno == EPERM || errno == ENAMETOOLONG ? new_file::REFUSED :
									    new_file::FAILED;
}

output_plan plan_output(const char *name)
{
	output_plan plan;
	struct stat named;

	if (lstat(name, &named) != 0) {
		if (errno == ENOENT && strlen(name) < sizeof plan.target) {
			strcpy(plan.target, name);
			plan.way = output_plan::NEW;
		}
		return plan;
	}
	// A symbolic link stays a link: the file it leads to is replaced. A
	// link that leads nowhere yet is no replacement: its target is created.
	if (S_ISLNK(named.st_mode)) {
		if (stat(name, &named) != 0) {
			if (errno == ENOENT)
				plan.way = output_plan::IN_PLACE;
			return plan;
		}
		if (realpath(name, plan.target) == nullptr)
			return plan;
	} else if (strlen(name) < sizeof plan.target) {
		strcpy(plan.target, name);
	} else {
		return plan;
	}
	// A device, a pipe, or a file that other names share is written in
	// place, so that it stays what it is.
	if (!S_ISREG(named.st_mode) || named.st_nlink > 1) {
		plan.way = output_plan::IN_PLACE;
		plan.shared = S_ISREG(named.st_mode);
		return plan;
	}
	// A model that may not be written is not replaced either.
	int probe = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
	if (probe < 0)
		return plan;
	close(probe);
	plan.way = output_plan::REPLACE;
	plan.mode = named.st_mode & 07777;
	plan.owner = named.st_uid;
	plan.group = named.st_gid;
	return plan;
}

bool keep_attributes(int fd, const output_plan &plan)
{
	// The owner first: changing it clears the set-user-ID and set-group-ID
	// bits, which the mode then sets again. Where the process may not give
	// the owner, it keeps the group if it may; otherwise the file is the
	// user's and the user's group's, as any new file.
	const uid_t owner = static_cast<uid_t>(plan.owner);
	const gid_t group = static_cast<gid_t>(plan.group);
	if ((owner != getuid() || group != getgid()) && fchown(fd, owner, group) != 0 &&
	    fchown(fd, static_cast<uid_t>(-1), group) != 0) {
		// Kept as it is.
	}
	return fchmod(fd, static_cast<mode_t>(plan.mode)) == 0;
}

bool rename_over(const char *from, const char *to)
{
	return rename(from, to) == 0;
}

void release_before_rename(int *) {}
