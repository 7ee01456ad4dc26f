// The script of each shell, from the words gathered (words.h).
#pragma once

#include <string>

#include "completions/completions.h"
#include "completions/words.h"

std::string bash_script(const completion_words &words, completed_program program);
std::string zsh_script(const completion_words &words, completed_program program);
std::string fish_script(const completion_words &words, completed_program program);
