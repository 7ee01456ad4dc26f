// Reading the flag byte of a model, and copying a model with a new one.
#pragma once

#include <cstdint>

#include "base/exit_status.h"
#include "base/system.h"

// True when `path` names a device on this system (CON.MDL on Windows): no
// model, and never opened, not even to compare it with another file, since
// the console would be read or a port waited on.
bool names_device(const char *path);

// Opens the model `path` for reading, as the input of either mode: the
// file, or -1.
int open_model(const char *path);

// Says that Tevrin could NOT do `what` ("open", "read", "write") to the
// file the user sees as `name`: every failure to open, read or write a
// file is told in this one shape.
void say_could_not(const char *what, const char *name);

// Check mode: prints the flag byte of the model open as `input` under
// `name`, and gives the exit status: STATUS_OK, or STATUS_REFUSED when the
// model is too short to hold a flag byte or cannot be read (after its
// message), or when the report itself could not be written. The caller
// closes `input`.
exit_status report_flag(int input, const char *name);

// Rewrite mode: creates the output model `output_path` and copies the model
// open as `input` into it with the low byte of `flag` in place of the flag
// byte. Gives the exit status, having printed why when it is not STATUS_OK:
// STATUS_REFUSED when the output cannot be created or the input cannot be
// read, or when the model is complete but its line could not be written;
// STATUS_NOT_WRITTEN when the output cannot be written. A failed copy
// leaves the output name as it was. `identity` tells whether the output is
// known to be another file than the input: when it is UNKNOWN, the output
// counts as one that cannot be opened. `input_name` and `output_name` are
// the names shown in messages. The caller closes `input`.
exit_status rewrite_flag(int input, file_identity identity, const char *input_name,
    const char *output_name, const char *output_path, int16_t flag);
