/*
 * Makes a completion script by gathering the words afresh from the programs' tables and handing
 * them to the writer of the chosen shell. Two lookups turn exact, case-sensitive names into the
 * enum values that choose the shell and the program.
 */
#include "completions/completions.h"

#include <cstring>

#include "completions/shells.h"

std::string completion_script(completion_shell shell, completed_program program)
{
	const completion_words words = gathered_words();
	switch (shell) {
	case completion_shell::BASH:
		return bash_script(words, program);
	case completion_shell::ZSH:
		return zsh_script(words, program);
	case completion_shell::FISH:
		return fish_script(words, program);
	}
	return "";
}

bool completion_shell_named(const char *name, completion_shell *shell)
{
	static const struct {
		const char *name;
		completion_shell shell;
	} SHELLS[] = { { "bash", completion_shell::BASH }, { "zsh", completion_shell::ZSH },
		{ "fish", completion_shell::FISH } };
	for (const auto &each : SHELLS)
		if (strcmp(name, each.name) == 0) {
			*shell = each.shell;
			return true;
		}
	// `*shell` is left as it was, so a caller must test the result before using it.
	return false;
}

bool completed_program_named(const char *name, completed_program *program)
{
	if (strcmp(name, "tevrin-flags") == 0)
		*program = completed_program::TEVRIN_FLAGS;
	else if (strcmp(name, "tevrin") == 0)
		*program = completed_program::TEVRIN;
	else
		return false;
	return true;
}
