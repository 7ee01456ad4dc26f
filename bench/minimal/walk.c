/* The least a program can do to report the models below a folder, or the
 * members of a PAK archive, as tevrin-flags does: the floor its walk and its
 * archive reports are measured against.
 *
 *   walk FOLDER   every .mdl and .md3 below FOLDER, in the byte order of the
 *                 paths
 *   walk -p PAK   every .mdl member of the PAK
 *
 * The walk opens each folder relative to the one it is in, sorts each
 * folder's entries so that the output comes in the byte order of whole
 * paths (a folder's name compared as if "/" followed it), opens each model
 * relative to its folder, reads its 84 bytes of header with one pread, and
 * closes it: the flags field at 76, or at 72 in an MD3's. A PAK is one open, its header, its directory, one pread of 84
 * bytes a member. Every line, the name and the flags field, goes through
 * one buffered stdout. No checks but the calls' own. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

struct entry {
	char *name;
	int folder;
};

static int by_path(const void *a, const void *b)
{
	const struct entry *x = a, *y = b;
	size_t i = 0;
	for (;; i++) {
		int cx = x->name[i] ? (unsigned char)x->name[i] : x->folder ? '/' : 0;
		int cy = y->name[i] ? (unsigned char)y->name[i] : y->folder ? '/' : 0;
		if (cx != cy || cx == 0 || !x->name[i] || !y->name[i])
			return cx - cy;
	}
}

static uint32_t flags_of(const unsigned char *h)
{
	const unsigned char *f = h + (memcmp(h, "IDP3", 4) == 0 ? 72 : 76);
	return f[0] | f[1] << 8 | f[2] << 16 | (uint32_t)f[3] << 24;
}

static int is_model(const char *name)
{
	size_t n = strlen(name);
	return n >= 4 &&
	    (strcasecmp(name + n - 4, ".mdl") == 0 || strcasecmp(name + n - 4, ".md3") == 0);
}

static void walk(int folder, char *path, size_t length)
{
	DIR *d = fdopendir(dup(folder));
	struct entry *entries = NULL;
	size_t count = 0, room = 0;
	for (struct dirent *e; d != NULL && (e = readdir(d)) != NULL;) {
		if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
			continue;
		if (count == room)
			entries = realloc(entries, (room = room * 2 + 64) * sizeof *entries);
		entries[count].name = strdup(e->d_name);
		entries[count++].folder = e->d_type == DT_DIR;
	}
	if (d != NULL)
		closedir(d);
	qsort(entries, count, sizeof *entries, by_path);
	for (size_t i = 0; i < count; i++) {
		const char *name = entries[i].name;
		size_t n = strlen(name);
		path[length] = '/';
		memcpy(path + length + 1, name, n + 1);
		if (entries[i].folder) {
			int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
			if (inner >= 0) {
				walk(inner, path, length + 1 + n);
				close(inner);
			}
		} else if (is_model(name)) {
			unsigned char header[84];
			int fd = openat(folder, name, O_RDONLY);
			if (fd >= 0 && pread(fd, header, sizeof header, 0) == sizeof header)
				printf("%s\t0x%08x\n", path, flags_of(header));
			if (fd >= 0)
				close(fd);
		}
		free(entries[i].name);
	}
	free(entries);
}

static int pak(const char *name)
{
	unsigned char header[12], model[84];
	int fd = open(name, O_RDONLY);
	if (fd < 0 || pread(fd, header, sizeof header, 0) != sizeof header)
		return 1;
	uint32_t offset = header[4] | header[5] << 8 | header[6] << 16 | (uint32_t)header[7] << 24;
	uint32_t length = header[8] | header[9] << 8 | header[10] << 16 |
	    (uint32_t)header[11] << 24;
	unsigned char *directory = malloc(length);
	if (directory == NULL || pread(fd, directory, length, offset) != (ssize_t)length)
		return 1;
	for (uint32_t at = 0; at + 64 <= length; at += 64) {
		const unsigned char *e = directory + at;
		uint32_t member = e[56] | e[57] << 8 | e[58] << 16 | (uint32_t)e[59] << 24;
		if (is_model((const char *)e) &&
		    pread(fd, model, sizeof model, member) == sizeof model)
			printf("%s:%s\t0x%08x\n", name, (const char *)e, flags_of(model));
	}
	free(directory);
	close(fd);
	return 0;
}

int main(int argc, char **argv)
{
	if (argc == 3 && strcmp(argv[1], "-p") == 0)
		return pak(argv[2]);
	if (argc != 2)
		return 2;
	static char path[1 << 16];
	size_t length = strlen(argv[1]);
	memcpy(path, argv[1], length + 1);
	int root = open(argv[1], O_RDONLY | O_DIRECTORY);
	if (root < 0)
		return 1;
	walk(root, path, length);
	close(root);
	return fflush(stdout) == 0 ? 0 : 1;
}
