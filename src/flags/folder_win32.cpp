// Folders on Windows, named in the Windows code page.
#include "flags/folder.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

std::string system_message()
{
	// The C runtime's message where it set errno, the system's otherwise.
	if (errno != 0)
		return strerror(errno);
	char text[256];
	DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
	    nullptr, GetLastError(), 0, text, sizeof text, nullptr);
	while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.'))
		n--;
	return std::string(text, n);
}

static entry_kind kind_of_attributes(DWORD attributes)
{
	if (attributes & FILE_ATTRIBUTE_DIRECTORY)
		return attributes & FILE_ATTRIBUTE_REPARSE_POINT ? entry_kind::LINKED_FOLDER :
								   entry_kind::FOLDER;
	return attributes & FILE_ATTRIBUTE_DEVICE ? entry_kind::OTHER : entry_kind::FILE;
}

entry_kind kind_of(const std::string &path, std::string *error)
{
	DWORD attributes = GetFileAttributesA(path.c_str());
	if (attributes != INVALID_FILE_ATTRIBUTES)
		return attributes & FILE_ATTRIBUTE_DIRECTORY ? entry_kind::FOLDER :
							       entry_kind::FILE;
	errno = 0;
	*error = system_message();
	return entry_kind::MISSING;
}

bool read_folder(const std::string &path, std::vector<folder_entry> *entries, std::string *error)
{
	WIN32_FIND_DATAA found;
	HANDLE search = FindFirstFileA(path_in(path, "*").c_str(), &found);
	errno = 0;
	if (search == INVALID_HANDLE_VALUE) {
		*error = system_message();
		return false;
	}
	entries->clear();
	do {
		std::string name = found.cFileName;
		if (name != "." && name != "..")
			entries->push_back({ name, kind_of_attributes(found.dwFileAttributes) });
	} while (FindNextFileA(search, &found));
	const DWORD failure = GetLastError();
	FindClose(search);
	if (failure != ERROR_NO_MORE_FILES) {
		SetLastError(failure);
		*error = system_message();
		return false;
	}
	return true;
}

std::string path_in(const std::string &folder, const std::string &name)
{
	if (folder.empty() || folder.back() == '/' || folder.back() == '\\' || folder.back() == ':')
		return folder + name;
	return folder + "\\" + name;
}
