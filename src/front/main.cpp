// tevrin: reports or rewrites the effect flag of a Quake model.
#include <cstdio>

#include "dispatch.h"

int main(int argc, char **argv)
{
	int status = tevrin_main(argc, argv);

	// Everything is reported on standard output: when that output is lost,
	// success cannot be claimed.
	if ((fflush(stdout) != 0 || ferror(stdout)) && status == 0)
		status = 1;
	// The low 8 bits are the exit code everywhere: a status of -1 gives 255.
	return status & 0xFF;
}
