// Reading the parts of an archive that must be there whole: a directory,
// a block of it.
#pragma once

#include <cstddef>
#include <string>

// Reads `length` bytes of the file open as `fd` from `offset`. False, with
// why in `error`: the system's message, or that the file "ends before "
// `where` ("its directory").
bool read_exactly_at(int fd, void *buffer, std::size_t length, long long offset, const char *where,
    std::string *error);
