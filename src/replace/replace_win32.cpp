// Replacing a file on Windows: how its name is to be written, the new
// file, marked for the system to delete until it is complete, the flush
// and the rename.
#include "replace/replace.h"

#include "base/win32_text.h"
#include "replace/replace_platform.h"

#include <windows.h>

#include <cstring>
#include <fcntl.h>
#include <io.h>

// The volume and file index that identify an open file.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
	return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

// Marks the file open as `fd` for the system to delete when it is closed,
// or takes the mark off again.
static bool delete_when_closed(int fd, bool deleted)
{
	FILE_DISPOSITION_INFO disposition;
	disposition.DeleteFile = deleted;
	return SetFileInformationByHandle(handle_of(fd), FileDispositionInfo, &disposition,
	    sizeof disposition);
}

// The file is marked for deletion while it is written: however the program
// ends before it is complete (Ctrl-C, the console closed, the user logging
// off, the system shutting down, the process killed), the system deletes
// it when it closes its handle. No console handler is needed for that.
void protect(output_file *out, const char *path)
{
	out->deleted_when_closed = path != nullptr && delete_when_closed(out->fd, true);
}

bool keep_when_closed(output_file *out)
{
	if (!out->deleted_when_closed)
		return true;
	out->deleted_when_closed = !delete_when_closed(out->fd, false);
	return !out->deleted_when_closed;
}

void stop_protecting(output_file *out, bool remove)
{
	// A temporary file that was kept when it closed, and then could not be
	// renamed, is removed by its name; anything else marked was deleted
	// when it closed.
	wchar_t wide[WIDE_PATH_SIZE];
	if (remove && out->final_path[0] != '\0' && wide_path_of(out->path, wide, WIDE_PATH_SIZE))
		DeleteFileW(wide);
	out->deleted_when_closed = false;
}

const char PATH_SEPARATORS[] = "\\/:";

// Opens `path` for writing, shared for reading and for deletion, with the
// right to mark it for deletion where that is given.
static int open_for_writing(const char *path, DWORD disposition)
{
	wchar_t wide[WIDE_PATH_SIZE];
	if (!wide_path_of(path, wide, WIDE_PATH_SIZE)) {
		SetLastError(ERROR_FILENAME_EXCED_RANGE);
		return -1;
	}
	HANDLE file = INVALID_HANDLE_VALUE;
	const DWORD accesses[] = { GENERIC_WRITE | DELETE, GENERIC_WRITE };
	for (DWORD access : accesses) {
		file = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
		    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
		if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED)
			break;
	}
	if (file == INVALID_HANDLE_VALUE)
		return -1;
	int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
	if (fd < 0)
		CloseHandle(file);
	return fd;
}

bool open_in_place(const char *name, output_file *out)
{
	// Creates the output, or empties it. If the copy fails, only a file on
	// a disk is removed.
	if (strlen(name) >= sizeof out->path) {
		SetLastError(ERROR_FILENAME_EXCED_RANGE);
		return false;
	}
	out->fd = open_for_writing(name, OPEN_ALWAYS);
	if (out->fd < 0)
		return false;
	strcpy(out->path, name);
	if (GetFileType(handle_of(out->fd)) != FILE_TYPE_DISK)
		return true;
	// Emptied once it holds the file's lock, which keeps another program's
	// change from falling among the bytes of the copy.
	lock_exclusively(out->fd);
	if (_chsize_s(out->fd, 0) != 0) {
		_close(out->fd);
		out->fd = -1;
		return false;
	}
	protect(out, name);
	return true;
}

unsigned long long name_seed()
{
	LARGE_INTEGER counter;
	QueryPerformanceCounter(&counter);
	return static_cast<unsigned long long>(counter.QuadPart) ^
	    (static_cast<unsigned long long>(GetCurrentProcessId()) << 40);
}

new_file create_new_file(const char *path, bool, int *fd)
{
	*fd = open_for_writing(path, CREATE_NEW);
	if (*fd >= 0)
		return new_file::CREATED;
	const DWORD error = GetLastError();
	if (error == ERROR_FILE_EXISTS)
		return new_file::EXISTS;
	return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ?
	    new_file::REFUSED :
	    new_file::FAILED;
}

output_plan plan_output(const char *name)
{
	output_plan plan;
	wchar_t wide[WIDE_PATH_SIZE];
	if (strlen(name) >= sizeof plan.target || !wide_path_of(name, wide, WIDE_PATH_SIZE))
		return plan;
	const DWORD attributes = GetFileAttributesW(wide);
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		const DWORD error = GetLastError();
		if (error == ERROR_FILE_NOT_FOUND) {
			strcpy(plan.target, name);
			plan.way = output_plan::NEW;
		} else if (error == ERROR_PATH_NOT_FOUND) {
			plan.way = output_plan::IN_PLACE;
		}
		return plan;
	}
	// A folder cannot be written; a link stays a link, written in place.
	if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
		plan.way = output_plan::IN_PLACE;
		return plan;
	}
	// A model that may not be written (the read-only attribute, a file in
	// use, a device) is not replaced; a file that other names share is
	// written in place.
	HANDLE probe = CreateFileW(wide, GENERIC_WRITE,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
	    FILE_ATTRIBUTE_NORMAL, nullptr);
	if (probe == INVALID_HANDLE_VALUE)
		return plan;
	BY_HANDLE_FILE_INFORMATION info;
	const bool on_disk = GetFileType(probe) == FILE_TYPE_DISK;
	const bool shared = !identify(probe, &info) || info.nNumberOfLinks > 1;
	CloseHandle(probe);
	if (!on_disk)
		return plan;
	if (shared) {
		plan.way = output_plan::IN_PLACE;
		plan.shared = true;
		return plan;
	}
	strcpy(plan.target, name);
	plan.way = output_plan::REPLACE;
	return plan;
}

// A replaced model gets the permissions its folder gives a new file: there
// is nothing more to keep.
bool keep_attributes(int, const output_plan &)
{
	return true;
}

// Another program (a virus scanner, a second rewrite) may hold the model
// that is replaced open for a moment: the rename is tried again for a while
// before it counts as failed.
static constexpr int RENAME_ATTEMPTS = 50;
static constexpr DWORD RENAME_PAUSE_MILLISECONDS = 20;

bool rename_over(const char *from, const char *to)
{
	wchar_t wide_from[WIDE_PATH_SIZE], wide_to[WIDE_PATH_SIZE];
	if (!wide_path_of(from, wide_from, WIDE_PATH_SIZE) ||
	    !wide_path_of(to, wide_to, WIDE_PATH_SIZE))
		return false;
	for (int attempt = 0; attempt < RENAME_ATTEMPTS; attempt++) {
		if (MoveFileExW(wide_from, wide_to,
			MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
			return true;
		DWORD error = GetLastError();
		if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
			return false;
		Sleep(RENAME_PAUSE_MILLISECONDS);
	}
	return false;
}

// Windows renames over a file only once no program holds it open, the one
// that replaces it included.
void release_before_rename(int *fd)
{
	if (*fd >= 0)
		_close(*fd);
	*fd = -1;
}
