/*
 * Judges only the facts its caller gathered, asking the system nothing.
 */
#include "base/console.h"

bool in_window_of_its_own(const console_facts &facts)
{
	return facts.programs == 1 && facts.input && facts.output && facts.error;
}
