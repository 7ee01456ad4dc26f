// One file that is open, whatever its name: a model, or an archive of
// them, as its bytes say. What the page reports each file it is given
// with, and what the walk of tevrin-flags reports each file it finds with.
#pragma once

#include <string>

#include "flags/read/model.h"
#include "flags/run/run.h"

// Reads the first bytes of the file `path` open as `fd`. False after
// telling the run why it cannot.
bool check_file_start(report_run *run, const std::string &path, int fd, file_start *start);

// Where the bytes of the model file `path` open as `fd` lie: all of it,
// whose size is known when --check or --textures needs it, or `sized`
// asks for it. False after telling the run, in the system's words, that
// its size cannot be known.
bool check_place_of_file(report_run *run, const std::string &path, int fd, model_place *place,
    bool sized = false);

// Reports the model or archive `path`, a file on a disk that the caller
// opened as `fd` and closes; `named` when it was named on the command line
// (or given to the page) rather than found in a folder. Memory that runs
// out is an error of this file alone. False when anything failed.
bool report_file(report_run *run, const std::string &path, int fd, bool named);
