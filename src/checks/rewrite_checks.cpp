// Before a byte is copied: the two names must name two files, and the flag
// value must be valid.
#include "checks/rewrite_checks.h"

#include "base/print.h"
#include "checks/flag_value.h"
#include "format/names.h"

bool check_rewrite(int16_t flag, bool same_file, const char *input_name, const char *output_name)
{
	// A rewrite written in place empties its output, so one file under two
	// names (a path, a link) must be caught here, before the input is lost.
	if (same_file || equal_ignoring_case(input_name, output_name)) {
		say("\nFilename1 and Filename2 CONNOT be the same\n");
		return false;
	}
	return check_flag_value(flag);
}
