// Files and folders on Windows, by their wide names; every name in UTF-8
// inside.
#include "flags/find/folder.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "base/system_message.h"
#include "base/win32_text.h"
#include "format/names.h"

// A path in UTF-16 for the wide calls; empty when it cannot be one.
static std::wstring wide_path(const std::string &path)
{
	std::wstring wide(WIDE_PATH_SIZE, L'\0');
	if (!wide_path_of(path.c_str(), wide.data(), wide.size()))
		return std::wstring();
	wide.resize(wcslen(wide.c_str()));
	return wide;
}

// Opens `path` as the wide calls name it, a folder too.
static HANDLE open_path(const std::string &path, DWORD access)
{
	errno = 0;
	const std::wstring wide = wide_path(path);
	if (wide.empty()) {
		SetLastError(ERROR_INVALID_NAME);
		return INVALID_HANDLE_VALUE;
	}
	return CreateFileW(wide.c_str(), access,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
	    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of `name` in the folder `path`.
static std::string path_in(const std::string &path, const std::string &name)
{
	std::string inner = path;
	append_to_path(&inner, name);
	return inner;
}

static std::string path_of(const folder *in, const std::string &name)
{
	return in != nullptr ? path_in(in->path, name) : name;
}

bool open_in_folder(const folder *in, const std::string &name, bool update, opened_file *out,
    std::string *error, entry_kind)
{
	// A name Windows keeps for a device is never opened.
	if (is_windows_device_name(name)) {
		out->kind = entry_kind::DEVICE;
		return true;
	}
	const DWORD access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
	HANDLE file = open_path(path_of(in, name), access);
	if (file == INVALID_HANDLE_VALUE && update && GetLastError() == ERROR_ACCESS_DENIED) {
		// A folder cannot be opened for writing; it is still a folder.
		HANDLE look = open_path(path_of(in, name), 0);
		BY_HANDLE_FILE_INFORMATION info;
		const bool is_folder = look != INVALID_HANDLE_VALUE &&
		    GetFileInformationByHandle(look, &info) &&
		    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
		if (look != INVALID_HANDLE_VALUE)
			CloseHandle(look);
		if (is_folder) {
			out->kind = entry_kind::FOLDER;
			return true;
		}
		SetLastError(ERROR_ACCESS_DENIED);
	}
	if (file == INVALID_HANDLE_VALUE) {
		*error = system_message();
		return false;
	}
	const DWORD type = GetFileType(file);
	BY_HANDLE_FILE_INFORMATION info;
	if (type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
	    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
		// A folder is known by its path alone.
		CloseHandle(file);
		out->kind = entry_kind::FOLDER;
		return true;
	}
	if (type != FILE_TYPE_DISK) {
		CloseHandle(file);
		out->kind = type == FILE_TYPE_CHAR ? entry_kind::DEVICE : entry_kind::OTHER;
		return true;
	}
	out->fd = _open_osfhandle(reinterpret_cast<intptr_t>(file),
	    (update ? _O_RDWR : _O_RDONLY) | _O_BINARY);
	if (out->fd < 0) {
		CloseHandle(file);
		*error = system_message();
		return false;
	}
	out->kind = entry_kind::FILE;
	return true;
}

// Takes the folder `path` into `out`, with its identity.
static bool take_folder(const std::string &path, folder *out, std::string *error)
{
	HANDLE look = open_path(path, 0);
	BY_HANDLE_FILE_INFORMATION info;
	const bool known = look != INVALID_HANDLE_VALUE && GetFileInformationByHandle(look, &info);
	if (!known)
		*error = system_message();
	if (look != INVALID_HANDLE_VALUE)
		CloseHandle(look);
	if (!known)
		return false;
	out->path = path;
	out->device = info.dwVolumeSerialNumber;
	out->number = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
	return true;
}

bool open_folder(const folder *in, const std::string &name, const std::string &path, folder *out,
    bool *linked, std::string *error)
{
	*linked = false;
	return take_folder(in != nullptr ? path_in(in->path, name) : path, out, error);
}

bool folder_of(opened_file *, const std::string &path, folder *out, std::string *error)
{
	return take_folder(path, out, error);
}

void close_folder(folder *f)
{
	f->path.clear();
}

// The kind of a folder's entry from what the listing says of it. A
// symbolic link or a junction to a folder is a link, not followed; a folder
// with any other reparse point (OneDrive's and other cloud placeholders) is
// a folder.
static entry_kind kind_of_entry(const WIN32_FIND_DATAW &found)
{
	if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
		const bool linked = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
		    (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
			found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
		return linked ? entry_kind::LINK : entry_kind::FOLDER;
	}
	return found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? entry_kind::DEVICE :
								entry_kind::FILE;
}

bool read_folder(const folder &f, std::vector<folder_entry> *entries, std::string *error)
{
	errno = 0;
	const std::wstring pattern = wide_path(path_in(f.path, "*"));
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

void append_to_path(std::string *path, const std::string &name)
{
	if (!path->empty() && path->back() != '/' && path->back() != '\\' && path->back() != ':')
		*path += '\\';
	*path += name;
}
