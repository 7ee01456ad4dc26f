// The members of a zip archive (PK3, PK4, KPF, ZIP): its central
// directory read a block at a time, and each model it selects reported.
#pragma once

#include <string>

#include "flags/run/run.h"
#include "format/zip.h"

// What the last bytes of the file of `size` bytes that `read` reads say of
// it (format/zip.h): where its directory is when it is a zip archive. A
// read that fails makes it BROKEN, with the system's words in `error`.
zip_end find_end(const byte_reader &read, long long size, zip_directory *directory,
    std::string *error);

// True when the file of `size` bytes that `read` reads is a zip archive,
// as its last bytes say, or may be one: they could not be read.
bool is_zip(const byte_reader &read, long long size);

// Reports the models of `path`, open as `fd`, when its last bytes say it
// is a zip archive; `*zip` tells whether they do. With `named`, as
// report_pak. A read that fails ends the report of the archive, and is
// told in the system's words as a problem of the archive.
bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip);
