// tevrin: reports or rewrites the effect flag of a Quake model.
#include "base/system.h"
#include "tevrin/dispatch.h"

int main(int argc, char **argv)
{
	ensure_standard_streams();
	argv = arguments_in_utf8(&argc, argv);
	return tevrin_main(argc, argv);
}
