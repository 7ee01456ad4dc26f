// tevrin takes one argument (a model to report on, or a switch) or three
// (input model, output model, flag number), and runs once from top to bottom.
// Every refusal has printed its message by the time it gives its status.
#include "tevrin/dispatch.h"

#include <cstring>
#include <initializer_list>

#include "about/about.h"
#include "base/print.h"
#include "base/system.h"
#include "checks/flag_value.h"
#include "checks/model_name.h"
#include "checks/rewrite_checks.h"
#include "format/names.h"
#include "model_flag/model_flag.h"
#include "tevrin/help.h"
#include "tevrin/switches.h"

// The about switch is "/" and an inverted question mark, in whichever
// encoding the command line arrived. On Windows, whose command line is read
// as UTF-16, scripts written for a build that read it in the ANSI code page
// may still hold the slash and the character that byte 0xA8 (or 0xBF, the
// inverted question mark of Windows-1252) is in that code page.
static bool is_about_switch(const char *arg)
{
	if (equal_ignoring_case(arg, ABOUT_SWITCH) || equal_ignoring_case(arg, ABOUT_SWITCH_UTF8) ||
	    equal_ignoring_case(arg, ABOUT_SWITCH_ANSI))
		return true;
	for (unsigned char byte : { ABOUT_SWITCH[1], ABOUT_SWITCH_ANSI[1] }) {
		char code_page_switch[8] = "/";
		if (code_page_character(byte, code_page_switch + 1, sizeof code_page_switch - 1) &&
		    equal_ignoring_case(arg, code_page_switch))
			return true;
	}
	return false;
}

exit_status tevrin_main(int argc, char **argv)
{
	if (argc != 2 && argc != 4) {
		show_usage();
		return STATUS_REFUSED;
	}
	const bool check_mode = argc == 2;
	if (check_mode && equal_ignoring_case(argv[1], HELP_SWITCH)) {
		show_help();
		return STATUS_REFUSED;
	}
	if (check_mode && is_about_switch(argv[1])) {
		show_about(thanks_text);
		return STATUS_REFUSED;
	}

	// The model reported on, or the model created, goes through the name
	// rules. Messages show it upper-cased, as on DOS; the file itself is
	// opened or created under the name as typed, which is the file the
	// user meant on any file system.
	char *model = argv[check_mode ? 1 : 2];
	if (!check_model_name(model))
		return STATUS_REFUSED;
	char model_path[MAX_NAME_LENGTH + 1];
	strcpy(model_path, model);
	upcase_name(model);
	const char *model_shown = model;

	// In rewrite mode the input is opened and named exactly as typed.
	const char *input_path = check_mode ? model_path : argv[1];
	const char *input_shown = check_mode ? model_shown : argv[1];
	int input = open_model(input_path);
	if (input < 0) {
		say_could_not("open", input_shown);
		return STATUS_REFUSED;
	}

	exit_status status;
	if (check_mode) {
		status = report_flag(input, model_shown);
		if (!close_file(input) && status == STATUS_OK)
			status = STATUS_NOT_WRITTEN;
		return status;
	}
	const int16_t flag = parse_flag_value(argv[3]);
	const file_identity identity = names_device(model_path) ? file_identity::UNKNOWN :
								  compare_files(input, model_path);
	if (check_rewrite(flag, identity == file_identity::SAME, input_shown, model_shown))
		status = rewrite_flag(input, identity, input_shown, model_shown, model_path, flag);
	else
		status = STATUS_REFUSED;
	close_file(input);
	return status;
}
