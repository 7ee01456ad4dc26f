#include "base/files.h"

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

bool write_all(int fd, const void *buffer, std::size_t size)
{
	const char *bytes = static_cast<const char *>(buffer);
	while (size > 0) {
		long long n = write_some(fd, bytes, size);
		if (n <= 0)
			return false;
		bytes += n;
		size -= static_cast<std::size_t>(n);
	}
	return true;
}

std::string temporary_name(const std::string &path, const char *separators,
    unsigned long long seed)
{
	static const char LETTERS[] =
	    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	// One step of splitmix64, so that seeds close together give names
	// unlike each other.
	seed += 0x9E3779B97F4A7C15ull;
	seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
	seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
	seed ^= seed >> 31;
	const std::size_t folder_end = path.find_last_of(separators) + 1;
	std::string name = path.substr(0, folder_end) + "." + path.substr(folder_end) + ".";
	for (int i = 0; i < 6; i++, seed /= sizeof LETTERS - 1)
		name += LETTERS[seed % (sizeof LETTERS - 1)];
	return name;
}
