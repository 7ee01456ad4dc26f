// Whether a program runs in a console window made for it alone, as
// Windows' Explorer starts a console program for the files dropped on it
// or for a double click: that window closes the moment the program ends,
// and what it printed with it. Such a program waits for a key before it
// ends, and never otherwise: a program started from a console, a script,
// a pipe or a redirection must end on its own.
#pragma once

// What the system says of the console the program is attached to: how
// many programs are attached to it (this one alone when the console was
// made for it; 0 for none, as on POSIX, where a terminal is never a
// program's own), and whether each standard stream is that console.
struct console_facts {
	unsigned programs = 0;
	bool input = false;
	bool output = false;
	bool error = false;
};

// True when the console was made for this program alone and its three
// standard streams are that console: the window is its own, a key can be
// read from it, and what the program wrote is there to be read.
bool in_window_of_its_own(const console_facts &facts);
