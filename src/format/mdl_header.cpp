#include "format/mdl_header.h"

#include <cstring>

#include "format/byte_order.h"

// The models that carry a flags field, each with where it lies.
static const model_format FORMATS[] = {
	{ .identifier = "IDPO",
	    .version = 6,
	    .header_size = MDL_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .short_corners = false },
	{ .identifier = "MD16",
	    .version = 6,
	    .header_size = MDL_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .short_corners = false },
	{ .identifier = "RAPO",
	    .version = 50,
	    .header_size = MDL_HEADER_MOST,
	    .hexen2 = true,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .short_corners = true },
	{ .identifier = "IDST",
	    .version = STUDIO_VERSION,
	    .header_size = STUDIO_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = STUDIO_FLAGS_OFFSET,
	    .studio = true,
	    .short_corners = false },
};

// The .mdl files that have no flags field.
static const struct {
	char identifier[5];
	int32_t version;
	header_problem problem;
} WITHOUT_FLAGS[] = {
	{ "IDPO", 3, header_problem::QTEST },
	{ "IDSQ", STUDIO_VERSION, header_problem::SEQUENCE_FILE },
};

std::span<const model_format> model_formats()
{
	return FORMATS;
}

static int32_t int32_at(const unsigned char *bytes)
{
	return static_cast<int32_t>(little_endian_32(bytes));
}

// The header of a studio model, `format`, whose identifier `bytes` start
// with.
static header_problem read_studio_model(const unsigned char *bytes, std::size_t size,
    const model_format &format, mdl_header *header)
{
	memcpy(header->format, format.identifier, sizeof header->format);
	header->version = size >= 8 ? int32_at(bytes + 4) : 0;
	header->known = nullptr;
	if (size >= 8 && header->version != format.version)
		return header_problem::WRONG_VERSION;
	if (size < STUDIO_HEADER_SIZE)
		return header_problem::TOO_SHORT;
	*header = mdl_header{};
	memcpy(header->format, format.identifier, sizeof header->format);
	header->version = format.version;
	header->flags = little_endian_32(bytes + STUDIO_FLAGS_OFFSET);
	header->studio = read_studio_header(bytes);
	if (header->studio.length < static_cast<int32_t>(STUDIO_HEADER_SIZE))
		return header_problem::STUDIO_LENGTH;
	if (is_texture_file(header->studio))
		return header_problem::TEXTURE_FILE;
	header->known = &format;
	return header_problem::NONE;
}

header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header)
{
	if (size >= 8) {
		for (const auto &other : WITHOUT_FLAGS)
			if (memcmp(bytes, other.identifier, 4) == 0 &&
			    int32_at(bytes + 4) == other.version) {
				memcpy(header->format, other.identifier, sizeof header->format);
				header->version = other.version;
				return other.problem;
			}
	}
	for (const model_format &format : FORMATS) {
		if (size < 4 || memcmp(bytes, format.identifier, 4) != 0)
			continue;
		if (format.studio)
			return read_studio_model(bytes, size, format, header);
		if (size < MDL_HEADER_SIZE)
			return header_problem::TOO_SHORT;
		memcpy(header->format, format.identifier, sizeof header->format);
		header->version = int32_at(bytes + 4);
		for (int axis = 0; axis < 3; axis++) {
			header->scale[axis] = little_endian_float(bytes + 8 + 4 * axis);
			header->origin[axis] = little_endian_float(bytes + 20 + 4 * axis);
			header->eye[axis] = little_endian_float(bytes + 36 + 4 * axis);
		}
		header->radius = little_endian_float(bytes + 32);
		header->skin_count = int32_at(bytes + 48);
		header->skin_width = int32_at(bytes + 52);
		header->skin_height = int32_at(bytes + 56);
		header->vertex_count = int32_at(bytes + 60);
		header->triangle_count = int32_at(bytes + 64);
		header->frame_count = int32_at(bytes + 68);
		header->sync_type = int32_at(bytes + 72);
		header->flags = little_endian_32(bytes + FLAG_OFFSET);
		header->size = little_endian_float(bytes + 80);
		// Formats that share an identifier are told by their version.
		header->known = nullptr;
		for (const model_format &same : FORMATS)
			if (memcmp(same.identifier, format.identifier, 4) == 0 &&
			    same.version == header->version)
				header->known = &same;
		header->skin_vertex_count = header->vertex_count;
		if (header->known != nullptr && header->known->header_size > MDL_HEADER_SIZE)
			header->skin_vertex_count = size >= header->known->header_size ?
			    int32_at(bytes + MDL_HEADER_SIZE) :
			    0;
		return header->known != nullptr ? header_problem::NONE :
						  header_problem::WRONG_VERSION;
	}
	return size < 4 ? header_problem::TOO_SHORT : header_problem::NOT_A_MODEL;
}
