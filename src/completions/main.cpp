// tevrin-completions: prints the completion script of a program for a
// shell, made from the programs' tables. The build runs it; it is not
// installed.
#include "base/exit_status.h"
#include "base/print.h"
#include "completions/completions.h"

int main(int argc, char **argv)
{
	completion_shell shell;
	completed_program program;
	if (argc != 3 || !completion_shell_named(argv[1], &shell) ||
	    !completed_program_named(argv[2], &program)) {
		say_error("usage: tevrin-completions bash|zsh|fish tevrin-flags|tevrin\n");
		return STATUS_USAGE;
	}
	const std::string script = completion_script(shell, program);
	return print_block(script.data(), script.size()) ? STATUS_OK : STATUS_REFUSED;
}
