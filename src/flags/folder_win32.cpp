// Folders on Windows, by their wide names; every name in UTF-8 inside.
#include "flags/folder.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/platform.h"
#include "base/win32_text.h"
#include "format/names.h"

std::string system_message()
{
	// The C runtime's message where it set errno, the system's otherwise.
	if (errno != 0)
		return strerror(errno);
	// Said the same way whatever words the system has for it.
	const DWORD error = GetLastError();
	if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
		return "in use by another program";
	wchar_t text[512];
	DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
	    nullptr, error, 0, text, sizeof text / sizeof text[0], nullptr);
	while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.'))
		n--;
	char utf8[2048];
	const int length = utf8_of(text, static_cast<int>(n), utf8, sizeof utf8);
	return length < 0 ? std::string("error ") + std::to_string(error) :
			    std::string(utf8, static_cast<std::size_t>(length));
}

// A path in UTF-16 for the wide calls; empty when it cannot be one.
static std::wstring wide_path(const std::string &path)
{
	std::wstring wide(WIDE_PATH_SIZE, L'\0');
	if (!wide_path_of(path.c_str(), wide.data(), wide.size()))
		return std::wstring();
	wide.resize(wcslen(wide.c_str()));
	return wide;
}

// The kind of a folder's entry from what the listing says of it. A
// symbolic link or a junction to a folder is not followed; a folder with
// any other reparse point (OneDrive's and other cloud placeholders) is a
// folder.
static entry_kind kind_of_entry(const WIN32_FIND_DATAW &found)
{
	if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
		const bool linked = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
		    (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
			found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
		return linked ? entry_kind::LINKED_FOLDER : entry_kind::FOLDER;
	}
	return found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? entry_kind::DEVICE :
								entry_kind::FILE;
}

entry_kind kind_of(const std::string &path, std::string *error)
{
	errno = 0;
	if (is_windows_device_name(path))
		return entry_kind::DEVICE;
	const std::wstring wide = wide_path(path);
	const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES :
						GetFileAttributesW(wide.c_str());
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		if (wide.empty())
			SetLastError(ERROR_INVALID_NAME);
		*error = system_message();
		return entry_kind::MISSING;
	}
	if (attributes & FILE_ATTRIBUTE_DIRECTORY)
		return entry_kind::FOLDER;
	return attributes & FILE_ATTRIBUTE_DEVICE ? entry_kind::DEVICE : entry_kind::FILE;
}

bool read_folder(const std::string &path, std::vector<folder_entry> *entries, std::string *error)
{
	errno = 0;
	const std::wstring pattern = wide_path(path_in(path, "*"));
	WIN32_FIND_DATAW found;
	HANDLE search = pattern.empty() ?
	    INVALID_HANDLE_VALUE :
	    FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
		nullptr, FIND_FIRST_EX_LARGE_FETCH);
	if (search == INVALID_HANDLE_VALUE) {
		if (pattern.empty())
			SetLastError(ERROR_INVALID_NAME);
		*error = system_message();
		return false;
	}
	entries->clear();
	char name[MAX_PATH * 3 + 1];
	do {
		if (utf8_of(found.cFileName, -1, name, sizeof name) < 0 || strcmp(name, ".") == 0 ||
		    strcmp(name, "..") == 0)
			continue;
		entries->push_back({ name, kind_of_entry(found) });
	} while (FindNextFileW(search, &found));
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
