// Model file names follow the DOS 8.3 convention: the whole argument, drive
// and directories included, is at most 12 bytes and ends in ".MDL".
#include "checks/model_name.h"

#include <cstring>

#include "base/print.h"
#include "format/names.h"

static constexpr char MODEL_EXTENSION[] = ".MDL";
static constexpr std::size_t EXTENSION_LENGTH = sizeof MODEL_EXTENSION - 1;

bool check_model_name(const char *name)
{
	std::size_t length = strlen(name);

	if (length > MAX_NAME_LENGTH) {
		say("\n   Invalid Filename Format \"%s\"\n", name);
		say("      Filename Format should be \"88888888.333\"\n");
		return false;
	}
	if (ends_with_ignoring_case(name, MODEL_EXTENSION))
		return true;
	// A name shorter than the extension is its own suffix.
	const char *suffix = name + (length >= EXTENSION_LENGTH ? length - EXTENSION_LENGTH : 0);
	say("\n   Invalid Filename Extension: \"%s\"\n", suffix);
	say("\n   This Utility is only usefull with Quake Models\n");
	say("      The Filename extension MUST be \".MDL\"\n\n");
	return false;
}

void upcase_name(char *name)
{
	for (; *name != '\0'; name++)
		*name = upper_ascii(*name);
}
