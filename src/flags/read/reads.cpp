#include "flags/read/reads.h"

#include "base/read_at.h"
#include "base/system_message.h"

bool read_exactly_at(int fd, void *buffer, std::size_t length, long long offset, const char *where,
    std::string *error)
{
	const long long n = read_at(fd, buffer, length, offset);
	if (n == static_cast<long long>(length))
		return true;
	*error = n < 0 ? system_message() : std::string("ends before ") + where;
	return false;
}
