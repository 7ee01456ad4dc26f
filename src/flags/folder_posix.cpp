// Folders on a POSIX system.
#include "flags/folder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

std::string system_message()
{
	return strerror(errno);
}

static entry_kind kind_of_stat(const struct stat &st)
{
	if (S_ISREG(st.st_mode))
		return entry_kind::FILE;
	if (S_ISDIR(st.st_mode))
		return entry_kind::FOLDER;
	return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? entry_kind::DEVICE : entry_kind::OTHER;
}

entry_kind kind_of(const std::string &path, std::string *error)
{
	struct stat st;
	// stat follows links, so a link whose target is gone fails here and counts as MISSING.
	if (stat(path.c_str(), &st) == 0)
		return kind_of_stat(st);
	*error = system_message();
	return entry_kind::MISSING;
}

bool read_folder(const std::string &path, std::vector<folder_entry> *entries, std::string *error)
{
	DIR *folder = opendir(path.c_str());
	if (folder == nullptr) {
		*error = system_message();
		return false;
	}
	entries->clear();
	// readdir returns null both at the end and on failure; only errno tells them apart, so it must
	// be zero beforehand.
	errno = 0;
	while (struct dirent *entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		entry_kind kind = entry->d_type == DT_REG ? entry_kind::FILE :
		    entry->d_type == DT_DIR               ? entry_kind::FOLDER :
							    entry_kind::OTHER;
		// The listing does not say what a link leads to, and some file systems give no type at
		// all.
		if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
			struct stat st, link;
			const std::string full = path_in(path, name);
			// A dangling link becomes OTHER instead of failing the whole folder.
			kind = stat(full.c_str(), &st) != 0 ? entry_kind::OTHER : kind_of_stat(st);
			if (kind == entry_kind::FOLDER && lstat(full.c_str(), &link) == 0 &&
			    S_ISLNK(link.st_mode))
				kind = entry_kind::LINKED_FOLDER;
		}
		entries->push_back({ name, kind });
		// A failed stat above would otherwise look like a failure of readdir.
		errno = 0;
	}
	// Saved first, since closedir may change errno.
	const int failure = errno;
	closedir(folder);
	if (failure != 0) {
		*error = strerror(failure);
		return false;
	}
	return true;
}

std::string path_in(const std::string &folder, const std::string &name)
{
	// An empty folder adds no slash, which would make the name absolute.
	return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
