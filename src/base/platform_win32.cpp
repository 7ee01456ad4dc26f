// Windows services: the command line and the console in UTF-8, files by
// their wide names, file identity, and the output model's creation and its
// removal on failure or when the program is ended before it is complete.
#include "base/platform.h"

#include "base/files.h"
#include "base/output.h"
#include "base/output_platform.h"
#include "base/win32_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

// Paths at least this long are given to the wide calls with "\\?\" before
// them: the old limit of 260 characters, less the 12 a folder's name keeps
// for a file's in it.
static constexpr std::size_t LONG_PATH = MAX_PATH - 12;

bool utf16_of(const char *utf8, wchar_t *wide, std::size_t size)
{
	const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide,
	    static_cast<int>(size));
	return n > 0;
}

int utf8_of(const wchar_t *wide, int length, char *utf8, std::size_t size)
{
	const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8,
	    static_cast<int>(size) - (length < 0 ? 0 : 1), nullptr, nullptr);
	if (n <= 0 && !(n == 0 && length == 0))
		return -1;
	if (length >= 0)
		utf8[n] = '\0';
	return length < 0 ? n - 1 : n;
}

bool wide_path_of(const char *utf8, wchar_t *wide, std::size_t size)
{
	if (!utf16_of(utf8, wide, size))
		return false;
	if (wcslen(wide) < LONG_PATH || wcsncmp(wide, L"\\\\?\\", 4) == 0)
		return true;
	wchar_t full[WIDE_PATH_SIZE];
	const DWORD n = GetFullPathNameW(wide, WIDE_PATH_SIZE, full, nullptr);
	if (n == 0 || n >= WIDE_PATH_SIZE)
		return false;
	// \\server\share\... becomes \\?\UNC\server\share\...
	const bool unc = wcsncmp(full, L"\\\\", 2) == 0;
	const wchar_t *prefix = unc ? L"\\\\?\\UNC\\" : L"\\\\?\\";
	const wchar_t *rest = unc ? full + 2 : full;
	if (wcslen(prefix) + wcslen(rest) + 1 > size)
		return false;
	wcscpy(wide, prefix);
	wcscat(wide, rest);
	return true;
}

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
	// A closed one is given the null device, under its own number.
	for (int fd = 0; fd <= 2; fd++) {
		if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2)
			continue;
		const int null = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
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

bool output_is_utf8()
{
	return true;
}

static HANDLE handle_of(int fd)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Writes UTF-8 text to the console as UTF-16, in pieces that end where a
// character does.
static bool write_console(HANDLE console, const char *text, std::size_t size)
{
	static constexpr std::size_t PIECE = 1024;
	wchar_t wide[PIECE];
	while (size > 0) {
		std::size_t piece = size < PIECE ? size : PIECE;
		// Back to the start of a character, unless a piece holds none.
		std::size_t end = piece;
		while (end < size && end > piece - 4 &&
		    (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
			end--;
		if (end > piece - 4)
			piece = end;
		const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(piece), wide,
		    PIECE);
		for (int done = 0; done < n;) {
			DWORD written;
			if (!WriteConsoleW(console, wide + done, static_cast<DWORD>(n - done),
				&written, nullptr) ||
			    written == 0)
				return false;
			done += static_cast<int>(written);
		}
		text += piece;
		size -= piece;
	}
	return true;
}

bool write_text(int fd, const char *text, std::size_t size)
{
	const HANDLE handle = handle_of(fd);
	DWORD mode;
	if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
		return write_console(handle, text, size);
	return write_all(fd, text, size);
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

void lock_exclusively(int fd)
{
	OVERLAPPED whole_file = {};
	LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file);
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
