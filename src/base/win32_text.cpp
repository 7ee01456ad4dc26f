// Text at the edges of the Windows build: UTF-8 inside, UTF-16 for the
// system's wide calls.
#include "base/win32_text.h"

#include <windows.h>

#include <cwchar>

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
