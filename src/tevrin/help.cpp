// The usage lines and the help text. The examples are written with DOS path
// separators, as the program's users type them.
#include "tevrin/help.h"

#include "base/print.h"
#include "base/system.h"
#include "checks/flag_value.h"
#include "tevrin/switches.h"

// The about switch as the user can see it and type it: where the output is
// read as UTF-8 the inverted question mark in UTF-8, everywhere else the
// code page 437 byte 0xA8.
static const char *about_switch_shown()
{
	return output_is_utf8() ? ABOUT_SWITCH_UTF8 : ABOUT_SWITCH;
}

void show_usage()
{
	say("\nUsage: tevrin input.mdl <output.mdl> <flagnum>\n");
	say("help:  tevrin /? or %s\n", about_switch_shown());
}

void show_help()
{
	say("\nTo Create a Different Model with a New effect\n\n");
	say("   tevrin \\path1\\filname1 <\\path2\\filename2> <FlagNum>\n");
	say("      Where filename1 is input file and filename2 is the output\n\n");
	say("To Check out the Flag value of an existing Model\n");
	say("   tevrin \\path1\\filename1\n");
	say("\nFor this Help Message\n");
	say("   tevrin /? or %s\n", about_switch_shown());
	show_flag_values();
}
