/*
 * Wraps positioned reads so that failures can be told from short data. Readers made with the same
 * read_watch share its state, which must outlive them.
 */
#include "flags/read/reads.h"

#include "base/read_at.h"
#include "base/system_message.h"

bool read_exactly(const byte_reader &read, void *buffer, std::size_t length, long long offset,
    const char *where, std::string *error)
{
	const long long n = read(buffer, length, offset);
	if (n == static_cast<long long>(length))
		return true;
	*error = n < 0 ? system_message() : std::string("ends before ") + where;
	return false;
}

long long watched_read_at(int fd, read_watch *watch, void *buffer, std::size_t length,
    long long offset)
{
	const long long n = read_at(fd, buffer, length, offset);
	if (n >= 0)
		return n;
	// The first failure is kept, its message taken at once; later ones still return READ_FAILED
	// but do not replace it.
	if (!watch->failed) {
		watch->failed = true;
		watch->error = system_message();
	}
	return READ_FAILED;
}

byte_reader watched_reader(int fd, read_watch *watch, long long start)
{
	return [fd, watch, start](void *buffer, std::size_t length, long long offset) {
		return watched_read_at(fd, watch, buffer, length, start + offset);
	};
}
