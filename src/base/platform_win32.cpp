// Windows services: the console, files, file identity, the output model's
// creation and its removal on failure or on Ctrl-C, Ctrl-Break or a console
// close.
#include "base/platform.h"

#include "base/output.h"
#include "base/output_platform.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

bool is_terminal(int fd)
{
	return _isatty(fd) != 0;
}

bool terminal_is_utf8()
{
	return is_terminal(1) && GetConsoleOutputCP() == CP_UTF8;
}

int open_input(const char *name)
{
	return _open(name, _O_RDONLY | _O_BINARY);
}

int open_for_update(const char *name)
{
	return _open(name, _O_RDWR | _O_BINARY);
}

bool close_file(int fd)
{
	return _close(fd) == 0;
}

static HANDLE handle_of(int fd)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The C runtime moves at most 2^31 - 1 bytes a call.
static constexpr unsigned MOST_A_CALL = 1u << 30;

static unsigned chunk_of(size_t size)
{
	return size > MOST_A_CALL ? MOST_A_CALL : static_cast<unsigned>(size);
}

// Positions a file for one read or write at `offset`. Only a file on a
// disk has positions; the C runtime would seek a pipe without complaint.
static bool seek_to(int fd, long long offset)
{
	if (!is_regular_file(fd)) {
		errno = ESPIPE;
		return false;
	}
	return _lseeki64(fd, offset, SEEK_SET) >= 0;
}

long long read_some(int fd, void *buffer, size_t size)
{
	return _read(fd, buffer, chunk_of(size));
}

long long read_some_at(int fd, void *buffer, size_t size, long long offset)
{
	return seek_to(fd, offset) ? _read(fd, buffer, chunk_of(size)) : -1;
}

long long write_some(int fd, const void *buffer, size_t size)
{
	return _write(fd, buffer, chunk_of(size));
}

long long write_some_at(int fd, const void *buffer, size_t size, long long offset)
{
	return seek_to(fd, offset) ? _write(fd, buffer, chunk_of(size)) : -1;
}

bool is_regular_file(int fd)
{
	return GetFileType(handle_of(fd)) == FILE_TYPE_DISK;
}

long long file_size(int fd)
{
	LARGE_INTEGER size;
	return is_regular_file(fd) && GetFileSizeEx(handle_of(fd), &size) ? size.QuadPart : -1;
}

// Windows has no file-to-file copy of open files: the caller's block loop
// does it all.
long long kernel_copy_at(int, int, long long offset)
{
	return offset;
}

// The volume and file index that identify an open file.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
	return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

file_identity compare_files(int fd, const char *name)
{
	BY_HANDLE_FILE_INFORMATION open_one, named_one;

	if (!identify(handle_of(fd), &open_one))
		return file_identity::UNKNOWN;
	HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
	    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (named == INVALID_HANDLE_VALUE) {
		DWORD error = GetLastError();
		return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ?
		    file_identity::DIFFERENT :
		    file_identity::UNKNOWN;
	}
	bool known = identify(named, &named_one);
	CloseHandle(named);
	if (!known)
		return file_identity::UNKNOWN;
	return open_one.dwVolumeSerialNumber == named_one.dwVolumeSerialNumber &&
		open_one.nFileIndexHigh == named_one.nFileIndexHigh &&
		open_one.nFileIndexLow == named_one.nFileIndexLow ?
	    file_identity::SAME :
	    file_identity::DIFFERENT;
}

// What the console control handler needs to remove the incomplete output.
static char incomplete_path[PATH_SIZE];
static volatile LONG incomplete_armed;

// Runs on a thread of its own when the console is interrupted or closed;
// the default handler then ends the process.
static BOOL WINAPI remove_on_interrupt(DWORD)
{
	if (InterlockedExchange(&incomplete_armed, 0))
		DeleteFileA(incomplete_path);
	return FALSE;
}

void protect(const char *path)
{
	if (path == nullptr || strlen(path) >= sizeof incomplete_path)
		return;
	strcpy(incomplete_path, path);
	incomplete_armed = 1;
	SetConsoleCtrlHandler(remove_on_interrupt, TRUE);
}

void stop_protecting(bool remove)
{
	if (InterlockedExchange(&incomplete_armed, 0) && remove)
		DeleteFileA(incomplete_path);
	SetConsoleCtrlHandler(remove_on_interrupt, FALSE);
}

const char PATH_SEPARATORS[] = "\\/:";

// Opens `path` for writing, shared for deletion, so that an interrupted
// copy can remove the file while it is still open.
static int open_for_writing(const char *path, DWORD disposition)
{
	HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
	    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
	out->fd = open_for_writing(name, CREATE_ALWAYS);
	if (out->fd < 0)
		return false;
	strcpy(out->path, name);
	if (GetFileType(handle_of(out->fd)) == FILE_TYPE_DISK)
		protect(name);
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
	DWORD attributes = GetFileAttributesA(name);
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		DWORD error = GetLastError();
		if (error == ERROR_FILE_NOT_FOUND && strlen(name) < sizeof plan.target) {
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
	// A model that may not be written is not replaced either; a device, or
	// a file that other names share, is written in place.
	HANDLE probe = CreateFileA(name, GENERIC_WRITE,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
	    FILE_ATTRIBUTE_NORMAL, nullptr);
	if (probe == INVALID_HANDLE_VALUE)
		return plan;
	BY_HANDLE_FILE_INFORMATION info;
	bool shared = GetFileType(probe) != FILE_TYPE_DISK || !identify(probe, &info) ||
	    info.nNumberOfLinks > 1;
	CloseHandle(probe);
	if (shared || strlen(name) >= sizeof plan.target) {
		plan.way = output_plan::IN_PLACE;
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

bool flush_to_disk(int fd)
{
	return FlushFileBuffers(handle_of(fd)) != 0;
}

// Another program (a virus scanner, a second rewrite) may hold the model
// that is replaced open for a moment: the rename is tried again for a while
// before it counts as failed.
static constexpr int RENAME_ATTEMPTS = 50;
static constexpr DWORD RENAME_PAUSE_MILLISECONDS = 20;

bool rename_over(const char *from, const char *to)
{
	for (int attempt = 0; attempt < RENAME_ATTEMPTS; attempt++) {
		if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
			return true;
		DWORD error = GetLastError();
		if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
			return false;
		Sleep(RENAME_PAUSE_MILLISECONDS);
	}
	return false;
}
