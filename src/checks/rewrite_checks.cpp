// Before a byte is copied: the two names must name two files, and the flag
// value must be valid.
#include "checks/rewrite_checks.h"

#include "base/platform.h"
#include "base/print.h"
#include "checks/flag_value.h"
#include "checks/model_name.h"

bool check_rewrite(int16_t flag, int input, const char *input_name,
    const char *output_name, const char *output_path)
{
	// Creating the output empties it, so one file under two names (a path,
	// a link) must be caught here, before the input is lost.
	if (equal_ignoring_case(input_name, output_name) || same_file(input, output_path)) {
		say("\nFilename1 and Filename2 CONNOT be the same\n");
		return false;
	}
	return is_valid_flag(flag);
}
