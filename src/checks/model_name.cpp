// Model file names follow the DOS 8.3 convention: the whole argument, drive
// and directories included, is at most 12 bytes and ends in ".MDL".
#include "checks/model_name.h"

#include <cstddef>
#include <cstring>

#include "base/print.h"

static constexpr char MODEL_EXTENSION[] = ".MDL";

// Only the 26 ASCII letters have a case.
static char fold(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(const char *a, const char *b)
{
	while (*a != '\0' && fold(*a) == fold(*b))
		a++, b++;
	return *a == '\0' && *b == '\0';
}

bool check_model_name(const char *name)
{
	std::size_t length = strlen(name);

	if (length > MAX_NAME_LENGTH) {
		say("\n   Invalid Filename Format \"%s\"\n", name);
		say("      Filename Format should be \"88888888.333\"\n");
		return false;
	}
	// A name shorter than the extension is its own suffix, and cannot match.
	const char *suffix = name + (length >= 4 ? length - 4 : 0);
	if (length >= 4 && equal_ignoring_case(suffix, MODEL_EXTENSION))
		return true;
	say("\n   Invalid Filename Extension: \"%s\"\n", suffix);
	say("\n   This Utility is only usefull with Quake Models\n");
	say("      The Filename extension MUST be \".MDL\"\n\n");
	return false;
}

void upcase_name(char *name)
{
	for (; *name != '\0'; name++)
		if (*name >= 'a' && *name <= 'z')
			*name = static_cast<char>(*name - 'a' + 'A');
}
