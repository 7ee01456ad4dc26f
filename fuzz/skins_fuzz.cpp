// The skin reader on any bytes taken as a model: it never reads before the
// skins or past the model's end, and the images it counts fit in it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/mdl_header.h"
#include "format/skins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	mdl_header header;
	if (read_mdl_header(data, size, &header) != header_problem::NONE)
		return 0;
	const long long model_size = static_cast<long long>(size);
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		if (offset < static_cast<long long>(header.known->header_size) || length == 0 ||
		    offset + static_cast<long long>(length) > model_size)
			abort();
		memcpy(buffer, data + offset, length);
		return static_cast<long long>(length);
	};
	skin_census census;
	const skins_problem problem = census_of_skins(header, model_size, read, &census);
	if (problem == skins_problem::NONE &&
	    (census.images == 0 || census.images > size ||
		census.without_either > census.without_0 ||
		census.without_either > census.without_255 ||
		census.first_without_255.size() > CENSUS_NAMED))
		abort();
	return 0;
}
