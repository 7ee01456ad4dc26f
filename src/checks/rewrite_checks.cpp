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
	// A rewrite written in place empties its output, so one file under two
	// names (a path, a link) must be caught here, before the input is lost;
	// and where it cannot be told whether the two are one, nothing is
	// written.
	const file_identity identity = compare_files(input, output_path);
	if (equal_ignoring_case(input_name, output_name) || identity == file_identity::SAME) {
		say("\nFilename1 and Filename2 CONNOT be the same\n");
		return false;
	}
	if (!is_valid_flag(flag))
		return false;
	if (identity == file_identity::UNKNOWN) {
		say("\nTevrin could NOT open \"%s\"\n", output_name);
		return false;
	}
	return true;
}
