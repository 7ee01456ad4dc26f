// A studio model's header and texture table read from any bytes: every
// read inside them, and every texture's record, as read, inside them too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/mdl_header.h"
#include "format/studio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	mdl_header header;
	const header_problem problem = read_mdl_header(data, size, &header);
	// A texture file is reported as a problem, yet its header.studio is still read below;
	// header.known is touched only after NONE.
	const bool studio = (problem == header_problem::NONE && header.known->studio) ||
	    problem == header_problem::TEXTURE_FILE;
	if (!studio)
		return 0;
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		// Comparing length with the bytes left after offset avoids an overflowing sum: with size
		// 100 and offset 90, a length of 11 aborts.
		if (offset < 0 || static_cast<std::size_t>(offset) > size ||
		    length > size - static_cast<std::size_t>(offset))
			abort();
		// An empty read may stand at the very end, or on null data.
		if (length > 0)
			memcpy(buffer, data + offset, length);
		return static_cast<long long>(length);
	};
	std::vector<studio_texture> textures;
	std::string error;
	long long failure;
	if (!read_texture_table(read, header.studio, static_cast<long long>(size), &textures,
		&error, &failure)) {
		// The callback never returns a short count, so a refusal must carry a message and a
		// failure of 0.
		if (error.empty() || failure != 0)
			abort();
		return 0;
	}
	if (textures.size() != static_cast<std::size_t>(header.studio.texture_count))
		abort();
	// The sign is tested before the cast, which would make a negative record huge.
	for (const studio_texture &t : textures)
		if (t.record < 0 ||
		    static_cast<std::size_t>(t.record) + STUDIO_TEXTURE_SIZE > size ||
		    t.name.size() > TEXTURE_NAME_SIZE)
			abort();
	return 0;
}
