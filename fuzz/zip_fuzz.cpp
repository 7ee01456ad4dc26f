// The zip directory reader on any bytes taken as a whole archive: it never
// reads outside them, the directory it finds lies inside them, and every
// member it accepts has its data there too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const long long file_size = static_cast<long long>(size);
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		if (offset < 0 || offset + static_cast<long long>(length) > file_size)
			abort();
		memcpy(buffer, data + offset, length);
		return static_cast<long long>(length);
	};
	const std::size_t tail = std::min(size, ZIP_END_SEARCH);
	zip_directory directory;
	std::string error;
	if (find_zip_directory(data + size - tail, tail, file_size, read, &directory, &error) !=
	    zip_end::FOUND)
		return 0;
	if (directory.offset > size || directory.size > size - directory.offset)
		abort();
	const uint8_t *at = data + directory.offset, *end = at + directory.size;
	for (uint64_t i = 0; i < directory.entries && at < end; i++) {
		const long long length = zip_entry_size(at, static_cast<std::size_t>(end - at),
		    &error);
		if (length <= 0)
			return 0;
		zip_member member;
		if (!read_zip_entry(at, static_cast<std::size_t>(length), file_size, &member,
			&error))
			return 0;
		if (member.local_offset + ZIP_LOCAL_HEAD > size ||
		    member.compressed > size - member.local_offset - ZIP_LOCAL_HEAD ||
		    member.name.empty() ||
		    member.name.data() < reinterpret_cast<const char *>(at) ||
		    member.name.data() + member.name.size() >
			reinterpret_cast<const char *>(at + length))
			abort();
		// The local header is checked within the bytes there are.
		const uint8_t *local = data + member.local_offset;
		const std::size_t local_size = std::min<std::size_t>(size - member.local_offset,
		    zip_local_header_size(local));
		uint64_t header_size;
		if (check_zip_local_header(local, local_size, member, &header_size, &error) &&
		    header_size < ZIP_LOCAL_HEAD + member.name.size())
			abort();
		at += length;
	}
	return 0;
}
