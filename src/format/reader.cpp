/*
 * Makes byte_reader functions over an open file or over bytes in memory, so that callers read both
 * alike.
 */
#include "format/reader.h"

#include <algorithm>
#include <cstring>

#include "base/read_at.h"

byte_reader file_reader(int fd, long long start)
{
	// The descriptor is held by number and not closed here, so it must stay open while the reader
	// is used.
	return [fd, start](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, start + offset);
	};
}

byte_reader memory_reader(const std::vector<unsigned char> &data)
{
	return [&data](void *buffer, std::size_t length, long long offset) {
		if (offset < 0 || offset >= static_cast<long long>(data.size()))
			return 0LL;
		length = std::min<std::size_t>(length,
		    data.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, data.data() + offset, length);
		return static_cast<long long>(length);
	};
}
