/* The least a program can do for a rewrite: read the header, write it with
 * byte 76 changed, copy the rest inside the kernel, close, report. It writes
 * in place, with no temporary file, no flush and no signal handling. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	unsigned char header[77];
	char line[256];
	int in, out, n;
	ssize_t copied;

	if (argc != 4 || (in = open(argv[1], O_RDONLY)) < 0 ||
	    (out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666)) < 0 ||
	    read(in, header, sizeof header) != sizeof header)
		return 1;
	header[76] = (unsigned char)atoi(argv[3]);
	if (write(out, header, sizeof header) != sizeof header)
		return 1;
	while ((copied = copy_file_range(in, NULL, out, NULL, 1 << 30, 0)) > 0)
		continue;
	if (copied < 0 || close(out) != 0)
		return 1;
	n = snprintf(line, sizeof line, "\n  Writing \"%s\" with Flag: %d\n", argv[2], header[76]);
	return write(1, line, (size_t)n) == n ? 0 : 1;
}
