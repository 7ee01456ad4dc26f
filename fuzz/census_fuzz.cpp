// The census of a model's skins and shape, and the notes made of it, on any
// bytes taken as a model: it never reads before the skins or past the
// model's end, what it counts fits in the model, and every note names
// engines, says something, and refuses only for engines it names.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "flags/notes/notes.h"
#include "format/census.h"
#include "format/mdl_header.h"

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
	const model_census census = census_of_model(header, model_size, read);
	const skin_census &skins = census.skins;
	const shape_census &shape = census.shape;
	if (census.skins_fault == skins_problem::NONE &&
	    (skins.images == 0 || skins.images > size || skins.without_either > skins.without_0 ||
		skins.without_either > skins.without_255 ||
		skins.first_without_255.size() > CENSUS_NAMED ||
		skins.glowing + skins.white > size))
		abort();
	if (census.skins_fault == skins_problem::NONE &&
	    census.shape_fault == shape_problem::NONE &&
	    (shape.poses > size || shape.loose_bounds > shape.poses ||
		shape.unterminated_names > shape.poses ||
		shape.odd_seams > static_cast<uint64_t>(header.skin_vertex_count) ||
		shape.bad_corners > 3 * static_cast<uint64_t>(header.triangle_count) ||
		shape.bad_normals > size || shape.empty_frame_groups > shape.frame_groups ||
		shape.frame_groups > static_cast<uint64_t>(header.frame_count)))
		abort();
	for (const game names : { game::QUAKE, game::HEXEN2 })
		for (const check_note &note : notes_for(header, names, census))
			if (note.engines == 0 || (note.engines & ~ALL_ENGINES) != 0 ||
			    note.text.empty() || (note.refusing & ~note.engines) != 0 ||
			    (note.information && note.refusing != 0))
				abort();
	return 0;
}
