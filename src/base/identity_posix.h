// The identity of a file on POSIX, for the platform files that tell one
// file from another (system_posix.cpp, replace_posix.cpp).
#pragma once

#include <sys/stat.h>

// One file is one device and file number, whatever names lead to it.
inline bool same_identity(const struct stat &a, const struct stat &b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
