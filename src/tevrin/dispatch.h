// The decision sequence of the whole program.
#pragma once

#include "base/exit_status.h"

// Runs tevrin on its command line and gives the exit status. The argument
// strings may be changed: an accepted model name is upper-cased in place.
exit_status tevrin_main(int argc, char **argv);
