// Windows services: the console, files, file identity, removal of an
// incomplete output model on failure or on Ctrl-C, Ctrl-Break or a console
// close.
#include "base/platform.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

bool stdout_is_terminal()
{
	static const bool terminal = _isatty(_fileno(stdout)) != 0;
	return terminal;
}

bool terminal_is_utf8()
{
	return stdout_is_terminal() && GetConsoleOutputCP() == CP_UTF8;
}

int open_input(const char *name)
{
	return _open(name, _O_RDONLY | _O_BINARY);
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
static unsigned chunk_of(size_t size)
{
	return size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
}

long long read_some(int fd, void *buffer, size_t size)
{
	return _read(fd, buffer, chunk_of(size));
}

long long read_some_at(int fd, void *buffer, size_t size, long long offset)
{
	// Only a file on a disk has positions; the C runtime would seek a pipe
	// without complaint.
	if (GetFileType(handle_of(fd)) != FILE_TYPE_DISK) {
		errno = ESPIPE;
		return -1;
	}
	if (_lseeki64(fd, offset, SEEK_SET) < 0)
		return -1;
	return _read(fd, buffer, chunk_of(size));
}

long long write_some(int fd, const void *buffer, size_t size)
{
	return _write(fd, buffer, chunk_of(size));
}

void kernel_copy(int, int)
{
	// Windows has no file-to-file copy of an open file's rest: the caller's
	// block loop does it all.
}

// The volume and file index that identify an open file.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
	return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

bool same_file(int fd, const char *name)
{
	BY_HANDLE_FILE_INFORMATION open_one, named_one;
	HANDLE named = CreateFileA(name, 0,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	bool same = identify(handle_of(fd), &open_one) && identify(named, &named_one) &&
	    open_one.dwVolumeSerialNumber == named_one.dwVolumeSerialNumber &&
	    open_one.nFileIndexHigh == named_one.nFileIndexHigh &&
	    open_one.nFileIndexLow == named_one.nFileIndexLow;
	if (named != INVALID_HANDLE_VALUE)
		CloseHandle(named);
	return same;
}

// What the console control handler needs to remove the incomplete output.
static char incomplete_path[MAX_PATH];
static volatile LONG incomplete_armed;

// Runs on a thread of its own when the console is interrupted or closed;
// the default handler then ends the process.
static BOOL WINAPI remove_on_interrupt(DWORD)
{
	if (InterlockedExchange(&incomplete_armed, 0))
		DeleteFileA(incomplete_path);
	return FALSE;
}

static void unprotect()
{
	InterlockedExchange(&incomplete_armed, 0);
	SetConsoleCtrlHandler(remove_on_interrupt, FALSE);
}

bool create_output(const char *name, output_file *out)
{
	// Shared for deletion, so that an interrupted copy can remove the file
	// while it is still open.
	HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
	    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return false;
	out->fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
	if (out->fd < 0) {
		CloseHandle(file);
		return false;
	}
	out->path = name;
	if (GetFileType(file) == FILE_TYPE_DISK && strlen(name) < sizeof incomplete_path) {
		strcpy(incomplete_path, name);
		incomplete_armed = 1;
		SetConsoleCtrlHandler(remove_on_interrupt, TRUE);
	}
	return true;
}

bool commit_output(output_file *out)
{
	bool closed = _close(out->fd) == 0;
	out->fd = -1;
	if (!closed && InterlockedExchange(&incomplete_armed, 0))
		DeleteFileA(incomplete_path);
	unprotect();
	return closed;
}

void discard_output(output_file *out)
{
	_close(out->fd);
	out->fd = -1;
	if (InterlockedExchange(&incomplete_armed, 0))
		DeleteFileA(incomplete_path);
	unprotect();
}
