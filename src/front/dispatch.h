// The decision sequence of the whole program.
#pragma once

// Runs tevrin on its command line and gives the exit status. The argument
// strings may be changed: an accepted model name is upper-cased in place.
int tevrin_main(int argc, char **argv);
