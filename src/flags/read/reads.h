// Reading an archive: the parts that must be there whole (a directory, a
// block of it), and reads that remember whether any of them failed, so
// that an archive of which the system could not read a byte is said to be
// unreadable, in the system's words, and never taken for one at fault, nor
// changed.
#pragma once

#include <cstddef>
#include <string>

#include "format/reader.h"

// Reads `length` bytes from `offset` with `read`. False, with why in
// `error`: the system's message, or that the file "ends before " `where`
// ("its directory").
bool read_exactly(const byte_reader &read, void *buffer, std::size_t length, long long offset,
    const char *where, std::string *error);

// Whether a read of a file has failed, and the system's words for the
// first that did.
struct read_watch {
	bool failed = false;
	std::string error;
};

// Reads `length` bytes of the file open as `fd` from `offset` (read_at),
// `watch` noting a failure.
long long watched_read_at(int fd, read_watch *watch, void *buffer, std::size_t length,
    long long offset);

// A reader of the file open as `fd`, its offsets counted from `start`,
// whose failures `watch` notes.
byte_reader watched_reader(int fd, read_watch *watch, long long start = 0);
