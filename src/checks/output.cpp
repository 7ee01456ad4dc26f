// Before a byte is copied: the two names must name two files, the flag
// value must be valid, and the output must be created.
#include "output.h"

#include "../front/platform.h"
#include "../front/tevrin.h"
#include "flag_value.h"
#include "model_name.h"

int prepare_output(int16_t flag, const char *input_name,
    const char *output_name, const char *output_path)
{
	// Creating the output empties it, so one file under two names (a path,
	// a link) must be caught here, before the input is lost.
	if (equal_ignoring_case(input_name, output_name) ||
	    same_file(input_file, output_path)) {
		say("\nFilename1 and Filename2 CONNOT be the same\n");
		return 0;
	}
	if (!is_valid_flag(flag))
		return 0;
	output_file = create_output(output_path);
	if (output_file == nullptr) {
		say("\nTevrin could NOT open \"%s\"\n", output_name);
		return 0;
	}
	protect_output(output_file, output_path);
	return 1;
}
