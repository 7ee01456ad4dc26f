// The usage lines and the help text.
#pragma once

// The two lines printed for a wrong number of arguments.
void show_usage();

// How to call both modes and this help, then the flag table.
void show_help();
