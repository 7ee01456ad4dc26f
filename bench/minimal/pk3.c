/* The least a program can do to report the model members of a zip archive
 * (a PK3) as tevrin-flags does, with zlib: the floor its zip reports are
 * measured against.
 *
 *   pk3 ARCHIVE   every .mdl member, deflated or stored
 *
 * One open; the end record from the last bytes; the central directory in
 * one read; for each model member one pread of its local header (as long
 * as its central entry says, with an extra field as long) and the first
 * 192 bytes of its data, enough for the 84 bytes of a model's header
 * deflated, then one inflateReset and inflation stopped as soon as they
 * are out. Every line, the name and the
 * flags field, goes through one buffered stdout. No checks but the calls'
 * own, and no zip64. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

static uint32_t u16(const unsigned char *b)
{
	return b[0] | b[1] << 8;
}

static uint32_t u32(const unsigned char *b)
{
	return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
}

int main(int argc, char **argv)
{
	if (argc != 2)
		return 2;
	int fd = open(argv[1], O_RDONLY);
	off_t size = fd < 0 ? -1 : lseek(fd, 0, SEEK_END);
	if (size < 22)
		return 1;
	static unsigned char tail[65557];
	size_t tail_size = size < (off_t)sizeof tail ? (size_t)size : sizeof tail;
	if (pread(fd, tail, tail_size, size - (off_t)tail_size) != (ssize_t)tail_size)
		return 1;
	size_t at = tail_size - 22;
	while (at > 0 && u32(tail + at) != 0x06054b50)
		at--;
	uint32_t count = u16(tail + at + 10), length = u32(tail + at + 12),
		 offset = u32(tail + at + 16);
	unsigned char *directory = malloc(length);
	if (directory == NULL || pread(fd, directory, length, offset) != (ssize_t)length)
		return 1;
	z_stream z = { 0 };
	if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
		return 1;
	static unsigned char local[30 + 2 * 65535 + 192];
	unsigned char header[84];
	for (uint32_t i = 0, e = 0; i < count && e + 46 <= length; i++) {
		const unsigned char *entry = directory + e;
		uint32_t n = u16(entry + 28), m = u16(entry + 30), k = u16(entry + 32);
		uint32_t method = u16(entry + 10), local_at = u32(entry + 42);
		char name[65536];
		memcpy(name, entry + 46, n);
		name[n] = '\0';
		e += 46 + n + m + k;
		if (n < 4 || strcasecmp(name + n - 4, ".mdl") != 0)
			continue;
		ssize_t got = pread(fd, local, 30 + n + m + 192, local_at);
		if (got < 30)
			continue;
		size_t data = 30 + u16(local + 26) + u16(local + 28);
		if ((size_t)got < data)
			continue;
		if (method == 0) {
			if ((size_t)got < data + sizeof header)
				continue;
			memcpy(header, local + data, sizeof header);
		} else {
			inflateReset(&z);
			z.next_in = local + data;
			z.avail_in = (uInt)(got - (ssize_t)data);
			z.next_out = header;
			z.avail_out = sizeof header;
			int status = inflate(&z, Z_SYNC_FLUSH);
			if (z.avail_out != 0 && status != Z_STREAM_END)
				continue;
		}
		printf("%s:%s\t0x%08x\n", argv[1], name, u32(header + 76));
	}
	inflateEnd(&z);
	free(directory);
	close(fd);
	return fflush(stdout) == 0 ? 0 : 1;
}
