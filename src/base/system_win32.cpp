// Windows services: the command line in UTF-8, the standard streams,
// files by their wide names, locks, interrupts and file identity.
#include "base/system.h"

#include "base/win32_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

char **arguments_in_utf8(int *argc, char **argv)
{
	int count;
	wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
	if (wide == nullptr)
		return argv;
	// The pointers, then the texts, in one block that lasts the run.
	std::size_t bytes = (static_cast<std::size_t>(count) + 1) * sizeof(char *);
	for (int i = 0; i < count; i++)
		bytes += static_cast<std::size_t>(
		    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr));
	char **utf8 = static_cast<char **>(malloc(bytes));
	if (utf8 == nullptr) {
		LocalFree(wide);
		return argv;
	}
	char *text = reinterpret_cast<char *>(utf8 + count + 1);
	char *end = reinterpret_cast<char *>(utf8) + bytes;
	for (int i = 0; i < count; i++) {
		utf8[i] = text;
		text += WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text,
		    static_cast<int>(end - text), nullptr, nullptr);
	}
	utf8[count] = nullptr;
	LocalFree(wide);
	*argc = count;
	return utf8;
}

void ensure_standard_streams()
{
	// A closed one is given the null device, for reading alone, under its
	// own number.
	for (int fd = 0; fd <= 2; fd++) {
		if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2)
			continue;
		const int null = _wopen(L"NUL", _O_RDONLY);
		if (null >= 0 && null != fd) {
			_dup2(null, fd);
			_close(null);
		}
	}
}

bool is_terminal(int fd)
{
	return _isatty(fd) != 0;
}

size_t terminal_columns(int fd)
{
	CONSOLE_SCREEN_BUFFER_INFO info;
	if (!GetConsoleScreenBufferInfo(handle_of(fd), &info))
		return 0;
	return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// True when `fd` is a console: Windows gives a console's mode alone.
static bool is_console(int fd)
{
	DWORD mode;
	return GetConsoleMode(handle_of(fd), &mode) != 0;
}

console_facts read_console_facts()
{
	console_facts facts;
	// The list itself is not wanted, only its length.
	DWORD list[4];
	facts.programs = GetConsoleProcessList(list, 4);
	facts.input = is_console(0);
	facts.output = is_console(1);
	facts.error = is_console(2);
	return facts;
}

// A key that is pressed with others and means nothing alone.
static bool is_modifier(WORD key)
{
	switch (key) {
	case VK_SHIFT:
	case VK_CONTROL:
	case VK_MENU:
	case VK_LWIN:
	case VK_RWIN:
	case VK_CAPITAL:
	case VK_NUMLOCK:
	case VK_SCROLL:
		return true;
	default:
		return false;
	}
}

void wait_for_key()
{
	const HANDLE console = handle_of(0);
	FlushConsoleInputBuffer(console);
	INPUT_RECORD event;
	DWORD read;
	while (ReadConsoleInputW(console, &event, 1, &read) && read == 1)
		if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
		    !is_modifier(event.Event.KeyEvent.wVirtualKeyCode))
			return;
}

void set_window_title(const char *title)
{
	wchar_t wide[1024];
	if (utf16_of(title, wide, sizeof wide / sizeof wide[0]))
		SetConsoleTitleW(wide);
}

bool program_folder(char *folder, size_t size)
{
	wchar_t wide[WIDE_PATH_SIZE];
	const DWORD length = GetModuleFileNameW(nullptr, wide, WIDE_PATH_SIZE);
	if (length == 0 || length >= WIDE_PATH_SIZE)
		return false;
	DWORD end = length;
	while (end > 0 && wide[end - 1] != L'\\' && wide[end - 1] != L'/')
		end--;
	if (end == 0)
		return false;
	return utf8_of(wide, static_cast<int>(end - 1), folder, size) >= 0;
}

bool output_is_utf8()
{
	return true;
}

bool code_page_character(unsigned char byte, char *utf8, std::size_t size)
{
	wchar_t wide[2];
	const char text = static_cast<char>(byte);
	const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &text, 1, wide, 2);
	return n > 0 && utf8_of(wide, n, utf8, size) > 0;
}

bool device_names_reserved()
{
	return true;
}

// Opens the file `name` with `access`, shared as the C runtime shares what
// it opens, as a C runtime file descriptor of `mode`: only a file on a
// disk (ENODEV for anything else).
static int open_disk_file(const char *name, DWORD access, int mode)
{
	wchar_t wide[WIDE_PATH_SIZE];
	errno = 0;
	if (!wide_path_of(name, wide, WIDE_PATH_SIZE)) {
		SetLastError(ERROR_INVALID_NAME);
		return -1;
	}
	HANDLE file = CreateFileW(wide, access,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
	    FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return -1;
	if (GetFileType(file) != FILE_TYPE_DISK) {
		CloseHandle(file);
		errno = ENODEV;
		return -1;
	}
	int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), mode | _O_BINARY);
	if (fd < 0)
		CloseHandle(file);
	return fd;
}

int open_input(const char *name)
{
	return open_disk_file(name, GENERIC_READ, _O_RDONLY);
}

int open_for_update(const char *name)
{
	return open_disk_file(name, GENERIC_READ | GENERIC_WRITE, _O_RDWR);
}

bool close_file(int fd)
{
	return _close(fd) == 0;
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

void lock_exclusively(int fd)
{
	OVERLAPPED whole_file = {};
	LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file);
}

bool flush_to_disk(int fd)
{
	return FlushFileBuffers(handle_of(fd)) != 0;
}

// A Ctrl-C, Ctrl-Break or console close that comes while interrupts are
// deferred, kept for allow_interrupts: the console handler runs on a thread
// of its own.
static volatile LONG interrupts_deferred;
static volatile LONG interrupt_came;

static BOOL WINAPI hold_interrupt(DWORD)
{
	if (!interrupts_deferred)
		return FALSE;
	InterlockedExchange(&interrupt_came, 1);
	return TRUE;
}

deferred_interrupts defer_interrupts()
{
	InterlockedExchange(&interrupts_deferred, 1);
	SetConsoleCtrlHandler(hold_interrupt, TRUE);
	return deferred_interrupts{};
}

void allow_interrupts(const deferred_interrupts &)
{
	InterlockedExchange(&interrupts_deferred, 0);
	SetConsoleCtrlHandler(hold_interrupt, FALSE);
	// As the system's own handler ends a program on Ctrl-C.
	if (InterlockedExchange(&interrupt_came, 0))
		ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool interrupt_waiting()
{
	return InterlockedCompareExchange(&interrupt_came, 0, 0) != 0;
}

// A console write waits for as long as the user selects text in the
// console, and a pipe's for its reader: neither can be bounded here.
bool write_within(int, const char *, std::size_t, int)
{
	return false;
}

// Windows has no file-to-file copy of open files: the caller's block loop
// does it all.
long long kernel_copy_at(int, int, long long offset)
{
	return offset;
}

long long kernel_copy_range(int, long long, int, long long, long long)
{
	return 0;
}

// The volume and file index that identify an open file.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
	return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

file_identity compare_files(int fd, const char *name)
{
	BY_HANDLE_FILE_INFORMATION open_one, named_one;
	wchar_t wide[WIDE_PATH_SIZE];

	if (!identify(handle_of(fd), &open_one) || !wide_path_of(name, wide, WIDE_PATH_SIZE))
		return file_identity::UNKNOWN;
	HANDLE named = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
	const bool same = open_one.dwVolumeSerialNumber == named_one.dwVolumeSerialNumber &&
	    open_one.nFileIndexHigh == named_one.nFileIndexHigh &&
	    open_one.nFileIndexLow == named_one.nFileIndexLow;
	return same ? file_identity::SAME : file_identity::DIFFERENT;
}

bool file_names_ignore_case()
{
	return true;
}
