// Linux's locks, flush and copies (system.h); the rest of POSIX is in
// system_posix.cpp.
#include "base/system.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void lock_exclusively(int fd)
{
	// An open file description's lock (F_OFD_SETLKW): it conflicts with
	// every other description of the file, those of this process too, and
	// stays until that description is closed, whatever other descriptors
	// of the file the process closes meanwhile.
	struct flock lock = {};
	lock.l_type = F_WRLCK;
	lock.l_whence = SEEK_SET;
	while (fcntl(fd, F_OFD_SETLKW, &lock) != 0 && errno == EINTR)
		continue;
}

bool flush_to_disk(int fd)
{
	return fdatasync(fd) == 0;
}

// The most the kernel is asked to copy in one call.
static constexpr long long COPY_CHUNK = 1LL << 30;

long long kernel_copy_at(int in, int out, long long offset)
{
	// With both offsets given, copy_file_range clones whole blocks where
	// the file system can (XFS, btrfs), and copies inside the kernel
	// elsewhere.
	loff_t in_offset = offset, out_offset = offset;
	ssize_t n;
	while ((n = copy_file_range(in, &in_offset, out, &out_offset,
		    static_cast<size_t>(COPY_CHUNK), 0)) > 0 ||
	    (n < 0 && errno == EINTR))
		continue;
	return in_offset;
}

long long kernel_copy_range(int in, long long in_offset, int out, long long out_offset,
    long long length)
{
	loff_t from = in_offset, to = out_offset;
	long long done = 0;
	while (done < length) {
		const ssize_t n = copy_file_range(in, &from, out, &to,
		    static_cast<size_t>(std::min<long long>(length - done, COPY_CHUNK)), 0);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += n;
	}
	return done;
}

bool file_names_ignore_case()
{
	return false;
}
