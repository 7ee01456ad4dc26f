// The rules a model file name must meet, and its upper-casing.
#pragma once

#include <cstddef>

// The longest model name that passes, in bytes: the DOS 8.3 form.
inline constexpr std::size_t MAX_NAME_LENGTH = 12;

// True for a name of at most MAX_NAME_LENGTH bytes whose last four bytes
// are ".MDL" in any case. Otherwise prints why, and gives false.
bool check_model_name(const char *name);

// Upper-cases a to z in place; every other byte stays as it is.
void upcase_name(char *name);
