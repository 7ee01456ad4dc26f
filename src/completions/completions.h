// The completions of tevrin-flags and tevrin for bash, zsh and fish:
// scripts made from the programs' own tables when they are built (the
// options and the values they take, the games and their effects, the
// engines, the endings of the files the programs read, tevrin's flag
// values), so that nothing the programs take is missing from them.
#pragma once

#include <string>

enum class completion_shell { BASH, ZSH, FISH };
enum class completed_program { TEVRIN_FLAGS, TEVRIN };

// The script that completes `program` in `shell`.
std::string completion_script(completion_shell shell, completed_program program);

// The shell named `name` ("bash", "zsh", "fish"), and the program named
// `name` ("tevrin-flags", "tevrin"); false for none.
bool completion_shell_named(const char *name, completion_shell *shell);
bool completed_program_named(const char *name, completed_program *program);
