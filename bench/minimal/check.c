/* The least a program can do for check mode: open the model, one
 * positioned read of byte 76, one write of the report. No checks of names,
 * no messages but the report. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	unsigned char flag;
	char line[256];
	int fd, n;

	if (argc != 2 || (fd = open(argv[1], O_RDONLY)) < 0 || pread(fd, &flag, 1, 76) != 1)
		return 1;
	n = snprintf(line, sizeof line, "\n   FILE: \"%s\" is set with a Flag Value of: %d\n",
	    argv[1], flag);
	return write(1, line, (size_t)n) == n ? 0 : 1;
}
