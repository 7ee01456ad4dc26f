// Reading the flag byte of a model, and copying a model with a new one.
#pragma once

#include <cstdint>

// Check mode: prints the flag byte of `input_file` under `name`, closes it
// and gives the exit status: 0, -1 when the close fails, 1 when the model is
// too short to hold a flag byte or cannot be read.
int report_flag(const char *name);

// Rewrite mode: copies `input_file` to `output_file` with the low byte of
// `flag` in place of the flag byte, closes both and gives the exit status:
// 0, 1 when the input cannot be read, -1 when the output cannot be written.
// A failed copy removes the incomplete output.
int rewrite_flag(const char *input_name, const char *output_name, int16_t flag);
