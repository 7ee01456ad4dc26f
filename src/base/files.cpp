#include "base/files.h"

#include <cstring>

#include "base/platform.h"

// Reads until `size` bytes are in or the file ends: from `offset` on, or
// from where the file stands when `offset` is negative.
static long long read_fully(int fd, void *buffer, std::size_t size, long long offset)
{
	char *bytes = static_cast<char *>(buffer);
	std::size_t done = 0;
	while (done < size) {
		long long n = offset < 0 ? read_some(fd, bytes + done, size - done) :
		    read_some_at(fd, bytes + done, size - done, offset + static_cast<long long>(done));
		if (n < 0)
			return -1;
		if (n == 0)
			break;
		done += static_cast<std::size_t>(n);
	}
	return static_cast<long long>(done);
}

long long read_at(int fd, void *buffer, std::size_t size, long long offset)
{
	return read_fully(fd, buffer, size, offset);
}

long long read_exactly(int fd, void *buffer, std::size_t size)
{
	return read_fully(fd, buffer, size, -1);
}

// Writes until all `size` bytes are out: from `offset` on, or where the
// file stands when `offset` is negative.
static bool write_fully(int fd, const void *buffer, std::size_t size, long long offset)
{
	const char *bytes = static_cast<const char *>(buffer);
	std::size_t done = 0;
	while (done < size) {
		long long n = offset < 0 ? write_some(fd, bytes + done, size - done) :
		    write_some_at(fd, bytes + done, size - done, offset + static_cast<long long>(done));
		if (n <= 0)
			return false;
		done += static_cast<std::size_t>(n);
	}
	return true;
}

bool write_all(int fd, const void *buffer, std::size_t size)
{
	return write_fully(fd, buffer, size, -1);
}

bool write_all_at(int fd, const void *buffer, std::size_t size, long long offset)
{
	return write_fully(fd, buffer, size, offset);
}

bool temporary_name(const char *path, const char *separators, unsigned long long seed,
    char *name, std::size_t size)
{
	static const char LETTERS[] =
	    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	static constexpr std::size_t RANDOM_LETTERS = 6;

	// One step of splitmix64, so that seeds close together give names
	// unlike each other.
	seed += 0x9E3779B97F4A7C15ull;
	seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
	seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
	seed ^= seed >> 31;

	const std::size_t length = strlen(path);
	std::size_t folder_end = length;
	while (folder_end > 0 && strchr(separators, path[folder_end - 1]) == nullptr)
		folder_end--;
	// The folder, a dot, the last part, a dot, the letters, the end.
	if (length + 2 + RANDOM_LETTERS + 1 > size)
		return false;
	memcpy(name, path, folder_end);
	char *at = name + folder_end;
	*at++ = '.';
	memcpy(at, path + folder_end, length - folder_end);
	at += length - folder_end;
	*at++ = '.';
	for (std::size_t i = 0; i < RANDOM_LETTERS; i++, seed /= sizeof LETTERS - 1)
		*at++ = LETTERS[seed % (sizeof LETTERS - 1)];
	*at = '\0';
	return true;
}
