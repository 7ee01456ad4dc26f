// The shape of a model read from any bytes: every read inside them, and a
// shape whose every frame has a position for each corner of each triangle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/frames.h"
#include "format/mdl_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	mdl_header header;
	if (read_mdl_header(data, size, &header) != header_problem::NONE)
		return 0;
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		if (offset < 0 || static_cast<std::size_t>(offset) > size ||
		    length > size - static_cast<std::size_t>(offset))
			abort();
		if (length > 0)
			memcpy(buffer, data + offset, length);
		return static_cast<long long>(length);
	};
	model_shape shape;
	std::string error;
	if (!read_model_shape(header, static_cast<long long>(size), read, &shape, &error))
		return 0;
	const std::size_t corners = 3 * static_cast<std::size_t>(shape.triangles);
	if (shape.frames.empty() || shape.texture.size() != 2 * corners)
		abort();
	for (const model_frame &frame : shape.frames)
		if (frame.positions.size() != 3 * corners)
			abort();
	return 0;
}
