// Files and folders in a browser page, which opens nothing by name: the
// browser lists a folder the user chose, and the page gives tevrin-flags'
// report each file of it, under its path in that folder.
#include "flags/folder.h"

#include <cerrno>
#include <cstring>

const char FOLDER_SEPARATOR = '/';

std::string system_message()
{
	return strerror(errno);
}

bool open_in_folder(const folder *, const std::string &, bool, opened_file *out, std::string *error,
    entry_kind)
{
	out->fd = -1;
	*error = strerror(ENOSYS);
	return false;
}

bool open_folder(const folder *, const std::string &, const std::string &, folder *, bool *linked,
    std::string *error)
{
	*linked = false;
	*error = strerror(ENOSYS);
	return false;
}

bool folder_of(opened_file *file, const std::string &, folder *, std::string *error)
{
	file->fd = -1;
	*error = strerror(ENOSYS);
	return false;
}

void close_folder(folder *f)
{
	f->fd = -1;
}

bool read_folder(const folder &, std::vector<folder_entry> *entries, std::string *error)
{
	entries->clear();
	*error = strerror(ENOSYS);
	return false;
}

void append_to_path(std::string *path, const std::string &name)
{
	if (!path->empty() && path->back() != '/')
		*path += '/';
	*path += name;
}

std::string path_in(const std::string &path, const std::string &name)
{
	std::string joined = path;
	append_to_path(&joined, name);
	return joined;
}
