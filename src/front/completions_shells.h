// The script of each shell, from the words gathered (completion_words.h).
#pragma once

#include <string>

#include "front/completion_words.h"
#include "front/completions.h"

std::string bash_script(const completion_words &words, completed_program program);
std::string zsh_script(const completion_words &words, completed_program program);
std::string fish_script(const completion_words &words, completed_program program);
