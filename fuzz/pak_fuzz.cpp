// The PAK reader on any bytes taken as a whole archive: it never reads
// outside them, and every member it accepts lies inside the archive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/pak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const long long file_size = static_cast<long long>(size);
	uint32_t offset, length;
	std::string error;
	if (!read_pak_header(data, size, file_size, &offset, &length, &error))
		return 0;
	if (static_cast<long long>(offset) + length > file_size || length % 64 != 0 || length == 0)
		abort();
	// The directory is read on its own, as the program reads it.
	std::vector<unsigned char> directory(data + offset, data + offset + length);
	std::vector<pak_member> members;
	if (!read_pak_directory(directory.data(), directory.size(), file_size, &members, &error))
		return 0;
	if (members.size() != length / 64)
		abort();
	for (const auto &member : members)
		if (static_cast<long long>(member.offset) + member.length > file_size ||
		    member.name.size() > 55)
			abort();
	return 0;
}
