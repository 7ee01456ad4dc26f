// The checks before a rewrite creates its output.
#pragma once

#include <cstdint>

// True when the input, open as `input`, and the output are two files and
// `flag` is a valid flag value. Otherwise prints why and gives false: the
// same-name message when the two names are equal but for case
// (`input_name`, `output_name`) or lead to one file (`output_path`, the
// output as it is opened); the flag table when the flag is not valid; the
// open failure of the output when it cannot be told whether the two are
// one file.
bool check_rewrite(int16_t flag, int input, const char *input_name,
    const char *output_name, const char *output_path);
