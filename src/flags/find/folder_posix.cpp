// Files and folders on a POSIX system, opened relative to the folder they
// are in.
#include "flags/find/folder.h"

#include "base/system_message.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static entry_kind kind_of_mode(mode_t mode)
{
	if (S_ISREG(mode))
		return entry_kind::FILE;
	if (S_ISDIR(mode))
		return entry_kind::FOLDER;
	if (S_ISLNK(mode))
		return entry_kind::LINK;
	return S_ISCHR(mode) || S_ISBLK(mode) ? entry_kind::DEVICE : entry_kind::OTHER;
}

bool open_in_folder(const folder *in, const std::string &name, bool update, opened_file *out,
    std::string *error, entry_kind listed)
{
	const int at = in != nullptr ? in->fd : AT_FDCWD;
	const int flags = (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
	out->fd = openat(at, name.c_str(), flags);
	if (out->fd < 0) {
		// A folder cannot be opened for writing; it is still a folder.
		if (errno == EISDIR) {
			out->kind = entry_kind::FOLDER;
			return true;
		}
		*error = system_message();
		return false;
	}
	if (listed == entry_kind::FILE) {
		out->kind = entry_kind::FILE;
		return true;
	}
	struct stat st;
	if (fstat(out->fd, &st) != 0) {
		*error = system_message();
		close(out->fd);
		out->fd = -1;
		return false;
	}
	// O_NONBLOCK stays: a file on a disk is read and written the same with
	// it, and a pipe or a device is refused.
	out->kind = kind_of_mode(st.st_mode);
	return true;
}

// Takes the folder open as `fd` into `out`, with its identity.
static bool take_folder(int fd, const std::string &path, folder *out, std::string *error)
{
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*error = system_message();
		close(fd);
		return false;
	}
	out->fd = fd;
	out->path = path;
	out->device = static_cast<uint64_t>(st.st_dev);
	out->number = static_cast<uint64_t>(st.st_ino);
	return true;
}

bool open_folder(const folder *in, const std::string &name, const std::string &path, folder *out,
    bool *linked, std::string *error)
{
	*linked = false;
	const int fd = openat(in != nullptr ? in->fd : AT_FDCWD, name.c_str(),
	    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0) {
		// O_NOFOLLOW refuses a link with ELOOP; one that leads to no
		// folder gives ENOTDIR.
		struct stat st;
		*linked = (errno == ELOOP || errno == ENOTDIR) && in != nullptr &&
		    fstatat(in->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
		    S_ISLNK(st.st_mode);
		*error = system_message();
		return false;
	}
	return take_folder(fd, path, out, error);
}

bool folder_of(opened_file *file, const std::string &path, folder *out, std::string *error)
{
	const int fd = file->fd;
	file->fd = -1;
	return take_folder(fd, path, out, error);
}

void close_folder(folder *f)
{
	if (f->fd >= 0)
		close(f->fd);
	f->fd = -1;
}

static entry_kind kind_of_type(unsigned char type)
{
	switch (type) {
	case DT_REG:
		return entry_kind::FILE;
	case DT_DIR:
		return entry_kind::FOLDER;
	case DT_LNK:
		return entry_kind::LINK;
	case DT_CHR:
	case DT_BLK:
		return entry_kind::DEVICE;
	case DT_UNKNOWN:
		return entry_kind::UNKNOWN;
	default:
		return entry_kind::OTHER;
	}
}

bool read_folder(const folder &f, std::vector<folder_entry> *entries, std::string *error)
{
	// The listing gets a descriptor of its own: closing it leaves the
	// folder's open for what is opened in it.
	const int fd = fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
	DIR *listing = fd < 0 ? nullptr : fdopendir(fd);
	if (listing == nullptr) {
		*error = system_message();
		if (fd >= 0)
			close(fd);
		return false;
	}
	entries->clear();
	errno = 0;
	while (struct dirent *entry = readdir(listing)) {
		const char *name = entry->d_name;
		if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
			continue;
		entry_kind kind = kind_of_type(entry->d_type);
		struct stat st;
		if (kind == entry_kind::UNKNOWN &&
		    fstatat(f.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
			kind = kind_of_mode(st.st_mode);
		entries->push_back({ name, kind });
		errno = 0;
	}
	const int failure = errno;
	closedir(listing);
	if (failure != 0) {
		*error = strerror(failure);
		return false;
	}
	return true;
}

void append_to_path(std::string *path, const std::string &name)
{
	if (!path->empty() && path->back() != '/')
		*path += '/';
	*path += name;
}
