// The members of a zip archive (PK3, PK4, KPF, ZIP): its central
// directory read a block at a time, and each model it selects reported.
#pragma once

#include <string>

#include "flags/run/run.h"
#include "format/zip.h"

// What the last bytes of the file open as `fd`, of `size` bytes, say of
// it (format/zip.h): where its directory is when it is a zip archive.
zip_end find_end(int fd, long long size, zip_directory *directory, std::string *error);

// True when the file open as `fd` is a zip archive, as its last bytes say.
bool is_zip(int fd);

// Reports the models of `path`, open as `fd`, when its last bytes say it
// is a zip archive; `*zip` tells whether they do. With `named`, as
// report_pak.
bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip);
