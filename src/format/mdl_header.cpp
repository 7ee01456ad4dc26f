/*
 * Tells what kind of model a file is from its first bytes and decodes its header into an
 * mdl_header. read_mdl_header tries the identifiers in WITHOUT_FLAGS first, then the flagless
 * formats, then FORMATS; Quake's own layout is decoded in place and the others go to
 * read_other_model. Both start from a blank header, and what was learnt before a problem stays in
 * it. A `known` that is set points into the static table, and layout_refusal chooses its test by
 * it.
 */
#include "format/mdl_header.h"

#include <algorithm>
#include <cstring>

#include "format/byte_order.h"
#include "format/iqm.h"

// The models that carry a flags field, each with where it lies.
static const model_format FORMATS[] = {
	{ .identifier = "IDPO",
	    .magic_size = 4,
	    .version = 6,
	    .version_at = 4,
	    .header_size = MDL_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .alias = true,
	    .short_corners = false,
	    .title = "a Quake model" },
	{ .identifier = "MD16",
	    .magic_size = 4,
	    .version = 6,
	    .version_at = 4,
	    .header_size = MDL_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .alias = true,
	    .short_corners = false,
	    .title = "a Quake model" },
	{ .identifier = "RAPO",
	    .magic_size = 4,
	    .version = 50,
	    .version_at = 4,
	    .header_size = MDL_HEADER_MOST,
	    .hexen2 = true,
	    .flags_offset = FLAG_OFFSET,
	    .studio = false,
	    .alias = true,
	    .short_corners = true,
	    .title = "a Quake model" },
	{ .identifier = "IDST",
	    .magic_size = 4,
	    .version = STUDIO_VERSION,
	    .version_at = 4,
	    .header_size = STUDIO_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = STUDIO_FLAGS_OFFSET,
	    .studio = true,
	    .alias = false,
	    .short_corners = false,
	    .title = "a Half-Life model" },
	{ .identifier = "IDP3",
	    .magic_size = 4,
	    .version = MD3_VERSION,
	    .version_at = 4,
	    .header_size = MD3_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = MD3_FLAGS_OFFSET,
	    .studio = false,
	    .alias = false,
	    .short_corners = false,
	    .title = "an MD3 model" },
	{ .identifier = IQM_MAGIC,
	    .magic_size = sizeof IQM_MAGIC,
	    .version = 1,
	    .version_at = IQM_VERSION_AT,
	    .header_size = IQM_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = IQM_FLAGS_OFFSET,
	    .studio = false,
	    .alias = false,
	    .short_corners = false,
	    .title = "an IQM model" },
	{ .identifier = IQM_MAGIC,
	    .magic_size = sizeof IQM_MAGIC,
	    .version = 2,
	    .version_at = IQM_VERSION_AT,
	    .header_size = IQM_HEADER_SIZE,
	    .hexen2 = false,
	    .flags_offset = IQM_FLAGS_OFFSET,
	    .studio = false,
	    .alias = false,
	    .short_corners = false,
	    .title = "an IQM model" },
};

// The .mdl files that have no flags field, told by their identifier and
// version.
static const struct {
	// Four letters and a NUL, since the whole array is copied as the reported identifier.
	char identifier[5];
	int32_t version;
	header_problem problem;
} WITHOUT_FLAGS[] = {
	{ "IDPO", 3, header_problem::QTEST },
	{ "IDSQ", STUDIO_VERSION, header_problem::SEQUENCE_FILE },
};

// The other formats of models that have none (DarkPlaces model_alias.h,
// model_dpmodel.h, model_zymotic.h; FTE com_mesh.c, which loads each).
static const flagless_format FLAGLESS[] = {
	{ "IDP2", 4, 8, "MD2", "Quake II model (MD2)" },
	{ "DARKPLACESMODEL", 16, -1, "DPM", "DarkPlaces model (DPM)" },
	{ "ZYMOTICMODEL", 12, -1, "ZYM", "Zymotic model (ZYM)" },
	{ "MD5Version", 10, -1, "MD5mesh", "Doom 3 model (MD5mesh)" },
	{ "ACTRHEAD", 8, -1, "PSK", "Unreal model (PSK)" },
};

std::span<const model_format> model_formats()
{
	return FORMATS;
}

std::span<const flagless_format> flagless_formats()
{
	return FLAGLESS;
}

std::string versions_of(const char *identifier)
{
	std::string versions;
	// The versions come in the table's order, so IQM gives "1 or 2"; an identifier not in it gives
	// an empty text.
	for (const model_format &f : FORMATS)
		if (strcmp(f.identifier, identifier) == 0)
			versions += (versions.empty() ? "" : " or ") + std::to_string(f.version);
	return versions;
}

std::string layout_refusal(const mdl_header &header, long long size)
{
	// Without a known format or a size there is nothing to compare, so no objection is made.
	if (header.known == nullptr || size <= 0)
		return "";
	if (strcmp(header.known->identifier, "IDP3") == 0) {
		const std::string outside = md3_outside(header.md3, size);
		return outside.empty() ? "" :
					 "MD3 model whose header puts " + outside +
			", outside its " + std::to_string(size) + " bytes: it is left alone";
	}
	if (strcmp(header.known->identifier, IQM_MAGIC) == 0 &&
	    static_cast<long long>(header.file_size) != size)
		return "IQM model whose size field (" + std::to_string(header.file_size) +
		    ") is not its size (" + std::to_string(size) + "): it is left alone";
	return "";
}

static int32_t int32_at(const unsigned char *bytes)
{
	return static_cast<int32_t>(little_endian_32(bytes));
}

// Whether the first `size` bytes of a file start as `magic`, of
// `magic_size` bytes, does.
static bool starts_as(const unsigned char *bytes, std::size_t size, const char *magic,
    std::size_t magic_size)
{
	return size >= magic_size && memcmp(bytes, magic, magic_size) == 0;
}

// The header of a model of a format other than Quake's own, `format`,
// whose magic `bytes` start with: its version, its flags, and what its
// format says of its parts.
static header_problem read_other_model(const unsigned char *bytes, std::size_t size,
    const model_format &format, mdl_header *header)
{
	*header = mdl_header{};
	// The longest identifier, IQM's 15 letters and its NUL, fills the 16 bytes of `format`
	// exactly.
	memcpy(header->format, format.identifier, strlen(format.identifier) + 1);
	// A file cut before the end of its version reports 0 and goes on to the size check, which
	// calls it too short.
	header->version = size >= format.version_at + 4 ? int32_at(bytes + format.version_at) : 0;
	// An IQM file of version 2 first meets the entry for version 1; the search below finds the
	// other entry and calls again with it. The versions agree there, so the recursion goes one
	// level deep.
	if (size >= format.version_at + 4 && header->version != format.version) {
		// Formats of two versions are told by their version.
		for (const model_format &same : FORMATS)
			if (&same != &format && strcmp(same.identifier, format.identifier) == 0 &&
			    same.version == header->version)
				return read_other_model(bytes, size, same, header);
		return header_problem::WRONG_VERSION;
	}
	// The flags and the MD3 counts below are read at fixed offsets without checks of their own, so
	// this must come first.
	if (size < format.header_size)
		return header_problem::TOO_SHORT;
	header->flags = little_endian_32(bytes + format.flags_offset);
	if (format.studio) {
		header->studio = read_studio_header(bytes);
		if (header->studio.length < static_cast<int32_t>(STUDIO_HEADER_SIZE))
			return header_problem::STUDIO_LENGTH;
		if (is_texture_file(header->studio))
			return header_problem::TEXTURE_FILE;
	} else if (strcmp(format.identifier, IQM_MAGIC) == 0) {
		header->file_size = little_endian_32(bytes + IQM_SIZE_AT);
	} else {
		// Whatever is neither studio nor IQM is taken for MD3, so a further format in FORMATS
		// without `alias` needs a branch of its own.
		header->md3 = read_md3_header(bytes);
	}
	// Set last, so that a studio model refused above keeps its version and flags but has no known
	// format.
	header->known = &format;
	return header_problem::NONE;
}

header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header)
{
	*header = mdl_header{};
	if (size >= 8) {
		// These come before FORMATS because QTest's models share IDPO with Quake's: version 3
		// would otherwise be reported there as a wrong version or too short.
		for (const auto &other : WITHOUT_FLAGS)
			if (memcmp(bytes, other.identifier, 4) == 0 &&
			    int32_at(bytes + 4) == other.version) {
				memcpy(header->format, other.identifier, sizeof other.identifier);
				header->version = other.version;
				return other.problem;
			}
	}
	// A format with a version must match both: IDP2 counts only with version 8, while -1 accepts
	// any. `format` gets the short name, not the magic.
	for (const flagless_format &f : FLAGLESS)
		if (starts_as(bytes, size, f.magic, f.magic_size) &&
		    (f.version < 0 || (size >= 8 && int32_at(bytes + 4) == f.version))) {
			memcpy(header->format, f.name, strlen(f.name) + 1);
			header->flagless = &f;
			return header_problem::NO_FLAGS_FIELD;
		}
	for (const model_format &format : FORMATS) {
		// Only four bytes are compared here, so that a file cut inside IQM's longer magic can
		// still be called too short.
		if (!starts_as(bytes, size, format.identifier,
			std::min(format.magic_size, static_cast<std::size_t>(4))))
			continue;
		if (!format.alias) {
			// With 10 bytes that start INTE the file is too short; with 16 or more and a different
			// rest it is no model.
			if (!starts_as(bytes, size, format.identifier, format.magic_size))
				return size < format.magic_size ? header_problem::TOO_SHORT :
								  header_problem::NOT_A_MODEL;
			return read_other_model(bytes, size, format, header);
		}
		if (size < MDL_HEADER_SIZE)
			return header_problem::TOO_SHORT;
		memcpy(header->format, format.identifier, 5);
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
		// IDPO version 6 finds its entry here; version 7 finds none and is reported as wrong, with
		// the fields above already filled in.
		for (const model_format &same : FORMATS)
			if (strcmp(same.identifier, format.identifier) == 0 &&
			    same.version == header->version)
				header->known = &same;
		header->skin_vertex_count = header->vertex_count;
		// A RAPO header of 84 to 87 bytes is still accepted, but with 0 skin vertices, as its own
		// count at 84 is cut short.
		if (header->known != nullptr && header->known->header_size > MDL_HEADER_SIZE)
			header->skin_vertex_count = size >= header->known->header_size ?
			    int32_at(bytes + MDL_HEADER_SIZE) :
			    0;
		return header->known != nullptr ? header_problem::NONE :
						  header_problem::WRONG_VERSION;
	}
	// Fewer than 4 bytes match no identifier above and so end here.
	return size < 4 ? header_problem::TOO_SHORT : header_problem::NOT_A_MODEL;
}
