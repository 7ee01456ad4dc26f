// tevrin takes one argument (a model to report on, or a switch) or three
// (input model, output model, flag number), and runs once from top to bottom.
// Every refusal has printed its message by the time it gives status 1.
#include "dispatch.h"

#include <string>

#include "../checks/flag_value.h"
#include "../checks/model_name.h"
#include "../checks/output.h"
#include "../about/about.h"
#include "../model_flag/model_flag.h"
#include "help.h"
#include "tevrin.h"

// The about switch is "/" and an inverted question mark, in whichever
// encoding the command line arrived.
static bool is_about_switch(const char *arg)
{
	return equal_ignoring_case(arg, ABOUT_SWITCH) ||
	    equal_ignoring_case(arg, ABOUT_SWITCH_UTF8) ||
	    equal_ignoring_case(arg, ABOUT_SWITCH_ANSI);
}

int tevrin_main(int argc, char **argv)
{
	if (argc != 2 && argc != 4) {
		show_usage();
		return 1;
	}
	bool check_mode = argc == 2;
	if (check_mode && equal_ignoring_case(argv[1], HELP_SWITCH)) {
		show_help();
		return 1;
	}
	if (check_mode && is_about_switch(argv[1])) {
		show_about(thanks_text);
		return 1;
	}

	// The model reported on, or the model created. Messages show its name
	// upper-cased, as on DOS; the file itself is opened or created under the
	// name as typed, which is the file the user meant on any file system.
	char *model_name = argv[check_mode ? 1 : 2];
	if (!check_model_name(model_name))
		return 1;
	std::string model_path = model_name;
	upcase_name(model_name);

	// In rewrite mode the input is opened and named exactly as typed.
	const char *input_path = check_mode ? model_path.c_str() : argv[1];
	input_file = fopen(input_path, "rb");
	if (input_file == nullptr) {
		say("\nTevrin could NOT open \"%s\"\n", argv[1]);
		return 1;
	}
	if (check_mode)
		return report_flag(argv[1]);

	if (!prepare_output(parse_flag_value(argv[3]), argv[1], argv[2],
	    model_path.c_str())) {
		fclose(input_file);
		input_file = nullptr;
		return 1;
	}
	return rewrite_flag(argv[1], argv[2], parse_flag_value(argv[3]));
}
