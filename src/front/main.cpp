// tevrin: reports or rewrites the effect flag of a Quake model.
#include <cstdio>

#include "base/exit_status.h"
#include "front/dispatch.h"

int main(int argc, char **argv)
{
	exit_status status = tevrin_main(argc, argv);

	// Everything is reported on standard output: when that output is lost,
	// success cannot be claimed.
	if ((fflush(stdout) != 0 || ferror(stdout)) && status == STATUS_OK)
		status = STATUS_REFUSED;
	return status;
}
