// macOS's locks, flush and copies (system.h); the rest of POSIX is in
// system_posix.cpp.
#include "base/system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

void lock_exclusively(int fd)
{
	// macOS has no lock of an open file description by fcntl; flock(2) is
	// one. Like Linux's F_OFD_SETLKW, it conflicts with every other open of
	// the file, this process's too, and stays until this description is
	// closed. (F_SETLKW's locks are the process's: a process that opens the
	// file twice never waits for itself, and closing any of its
	// descriptors of the file drops them.)
	while (flock(fd, LOCK_EX) != 0 && errno == EINTR)
		continue;
}

bool flush_to_disk(int fd)
{
	// fsync on macOS leaves the data in the drive's cache; F_FULLFSYNC
	// asks the drive to write it. A file system that cannot (a network
	// share) is flushed as far as fsync goes.
	return fcntl(fd, F_FULLFSYNC) == 0 || fsync(fd) == 0;
}

// clonefile(2) clones a whole file by its name into a new one, and
// fcopyfile(3) copies from where the files stand: neither copies a range of
// an open file at given offsets, so the callers copy every byte themselves.
long long kernel_copy_at(int, int, long long offset)
{
	return offset;
}

long long kernel_copy_range(int, long long, int, long long, long long)
{
	return 0;
}

bool file_names_ignore_case()
{
	return true;
}
