// The headers of every format a model may be, read from any bytes (the
// first of them, as a file's start is read): a header said to be known
// holds its flags where its format puts them, inside the bytes read (a
// Hexen II model's longer header may be cut after Quake's); an
// MD3's parts said to lie inside the model do, by an independent reckoning;
// an IQM's size field is refused unless it is the model's size; and what a
// message says of any of them is said.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flags/read/model.h"
#include "format/md3.h"
#include "format/mdl_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::size_t read = size < FIRST_BYTES_MOST ? size : FIRST_BYTES_MOST;
	mdl_header header;
	const header_problem problem = read_mdl_header(data, read, &header);
	if (memchr(header.format, '\0', sizeof header.format) == nullptr)
		abort();
	if (problem != header_problem::NONE) {
		if (problem == header_problem::NO_FLAGS_FIELD && header.flagless == nullptr)
			abort();
		if (header_problem_text(problem, header, "m.mdl").empty())
			abort();
		return 0;
	}
	const model_format &f = *header.known;
	if (f.flags_offset < 0 || static_cast<std::size_t>(f.flags_offset) + 4 > read ||
	    (f.alias ? MDL_HEADER_SIZE : f.header_size) > read)
		abort();
	uint32_t flags = 0;
	for (int i = 3; i >= 0; i--)
		flags = flags << 8 | data[static_cast<std::size_t>(f.flags_offset) + i];
	if (flags != header.flags)
		abort();
	const long long whole = static_cast<long long>(size);
	const std::string refusal = layout_refusal(header, whole);
	if (std::string_view(f.identifier) == "IDP3") {
		const md3_header &h = header.md3;
		const auto inside = [&](long long at, long long bytes) {
			return at >= 0 && bytes >= 0 && at <= whole && bytes <= whole - at;
		};
		const bool sound = h.frames >= 0 && h.tags >= 0 && h.surfaces >= 0 &&
		    inside(h.frames_at, MD3_FRAME_SIZE * h.frames) &&
		    inside(h.tags_at, MD3_TAG_SIZE * h.tags * static_cast<long long>(h.frames)) &&
		    inside(h.surfaces_at, 0) && inside(h.end_at, 0);
		if (sound != refusal.empty() && size > 0)
			abort();
	}
	if (std::string_view(f.identifier) == "INTERQUAKEMODEL" &&
	    refusal.empty() != (static_cast<long long>(header.file_size) == whole))
		abort();
	return 0;
}
