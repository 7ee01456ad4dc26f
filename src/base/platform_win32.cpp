// What every program needs, on Windows: text to the console as
// characters, and positioned reads.
#include "base/platform.h"

#include <cerrno>

#include "base/win32_text.h"

// Writes `size` bytes where the file stands.
static bool write_bytes(int fd, const char *text, std::size_t size)
{
	while (size > 0) {
		const unsigned piece = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
		const int n = _write(fd, text, piece);
		if (n <= 0)
			return false;
		text += n;
		size -= static_cast<std::size_t>(n);
	}
	return true;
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
	return write_bytes(fd, text, size);
}

// Only a file on a disk has positions; the C runtime would seek a pipe
// without complaint.
static bool on_disk(int fd)
{
	return GetFileType(handle_of(fd)) == FILE_TYPE_DISK;
}

long long read_some_at(int fd, void *buffer, std::size_t size, long long offset)
{
	if (!on_disk(fd)) {
		errno = ESPIPE;
		return -1;
	}
	if (_lseeki64(fd, offset, SEEK_SET) < 0)
		return -1;
	return _read(fd, buffer, size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size));
}

long long file_size(int fd)
{
	LARGE_INTEGER size;
	return on_disk(fd) && GetFileSizeEx(handle_of(fd), &size) ? size.QuadPart : -1;
}

const char FOLDER_SEPARATOR = '\\';
