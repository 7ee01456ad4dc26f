// The checks before a rewrite creates its output.
#pragma once

#include <cstdint>

// True when the input and the output are two files and `flag` is a valid
// flag value. Otherwise prints why and gives false: the same-name message
// when the two names are equal but for case (`input_name`, `output_name`)
// or lead to one file (`same_file`, found by the caller); the flag table
// when the flag is not valid.
bool check_rewrite(int16_t flag, bool same_file, const char *input_name, const char *output_name);
