// tevrin: reports or rewrites the effect flag of a Quake model.
#include "front/dispatch.h"

int main(int argc, char **argv)
{
	return tevrin_main(argc, argv);
}
