// The checks before a rewrite, and the creation of the output model.
#pragma once

#include <cstdint>

// Refuses (0, after printing why) when the input and output are one file,
// by name or by identity, or when `flag` is not a valid flag value, or when
// the output cannot be created. Otherwise creates `output_path` empty as
// `output_file` and accepts (1). `output_name` is the name shown in messages.
int prepare_output(int16_t flag, const char *input_name,
    const char *output_name, const char *output_path);
