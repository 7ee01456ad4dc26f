// Windows services: the console, file identity, removal of an incomplete
// output model on failure or on Ctrl-C, Ctrl-Break or a console close.
#include "platform.h"

#include <windows.h>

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

// The volume and file index that identify an open file.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
	return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

bool same_file(FILE *stream, const char *name)
{
	BY_HANDLE_FILE_INFORMATION open_one, named_one;
	HANDLE named = CreateFileA(name, 0,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	bool same = identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open_one) &&
	    identify(named, &named_one) &&
	    open_one.dwVolumeSerialNumber == named_one.dwVolumeSerialNumber &&
	    open_one.nFileIndexHigh == named_one.nFileIndexHigh &&
	    open_one.nFileIndexLow == named_one.nFileIndexLow;
	if (named != INVALID_HANDLE_VALUE)
		CloseHandle(named);
	return same;
}

FILE *create_output(const char *name)
{
	// Shared for deletion, so that an interrupted copy can remove the file
	// while it is still open.
	HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
	    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return nullptr;
	int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
	if (fd < 0) {
		CloseHandle(file);
		return nullptr;
	}
	FILE *stream = _fdopen(fd, "wb");
	if (stream == nullptr)
		_close(fd);
	return stream;
}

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

void protect_output(FILE *stream, const char *name)
{
	HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
	if (GetFileType(file) != FILE_TYPE_DISK || strlen(name) >= sizeof incomplete_path)
		return;
	strcpy(incomplete_path, name);
	incomplete_armed = 1;
	SetConsoleCtrlHandler(remove_on_interrupt, TRUE);
}

void discard_output()
{
	if (InterlockedExchange(&incomplete_armed, 0))
		DeleteFileA(incomplete_path);
	SetConsoleCtrlHandler(remove_on_interrupt, FALSE);
}

void keep_output()
{
	InterlockedExchange(&incomplete_armed, 0);
	SetConsoleCtrlHandler(remove_on_interrupt, FALSE);
}

void kernel_copy(FILE *, FILE *)
{
	// Windows has no file-to-file copy of an open stream's rest: the
	// caller's block loop does it all.
}
