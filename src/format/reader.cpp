/*
 * Wraps a descriptor, which must stay open while the reader is used.
 */
#include "format/reader.h"

#include "base/read_at.h"

byte_reader file_reader(int fd, long long start)
{
	return [fd, start](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, start + offset);
	};
}
