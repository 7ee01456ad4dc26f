// Text and files at the edges of the Windows build, for the files that
// call Windows themselves (the *_win32.cpp files; win32_text.cpp implements
// the text): inside, every text is UTF-8; the system's wide calls take and
// give UTF-16, and its handles stand behind the C runtime's files.
#pragma once

#include <cstddef>
#include <io.h>
#include <windows.h>

#include "base/system.h"

// The system's handle of the C runtime's file `fd`.
inline HANDLE handle_of(int fd)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The longest path a wide file call is given here, its end included: a
// path of PATH_SIZE bytes of UTF-8 never needs more, with "\\?\UNC\"
// before it.
inline constexpr std::size_t WIDE_PATH_SIZE = PATH_SIZE + 8;

// `utf8` as UTF-16 into `wide`, of `size` units, its end included. False
// when it is not valid UTF-8 or does not fit.
bool utf16_of(const char *utf8, wchar_t *wide, std::size_t size);

// A path as the wide file calls take it: in UTF-16, and, when it is too
// long for the old limit of 260 characters, made absolute with "\\?\"
// before it, which lifts the limit. False when it is not valid UTF-8 or
// does not fit.
bool wide_path_of(const char *utf8, wchar_t *wide, std::size_t size);

// `length` units of `wide` (up to its end when `length` is -1) as UTF-8
// into `utf8`, of `size` bytes, with an end: the number of bytes, or -1
// when it does not fit.
int utf8_of(const wchar_t *wide, int length, char *utf8, std::size_t size);
