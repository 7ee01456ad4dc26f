// The header of a Quake model (.MDL), little-endian throughout: at 0 the
// identifier and the version; at 8 the scale and at 20 the origin of its
// packed vertices, at 32 the bounding radius, at 36 the eye position; at
// 48 the skin count and the skins' width and height; at 60 the vertex,
// triangle and frame counts, at 72 the sync type; at 76 the 32-bit flags
// field, whose low byte is the flag byte; at 80 the model's size: 84 bytes
// in all. Hexen II's mission-pack models add at 84 the count of their skin
// vertices, 88 bytes in all. The skins follow the header (format/skins.h),
// then the shape (format/frames.h).
//
// The formats that carry the flags field there: "IDPO" version 6 (Quake,
// and Hexen II's original models), "MD16" version 6 (QuakeForge's, an IDPO
// model with 16-bit vertex data after it), "RAPO" version 50 (Hexen II's
// mission pack). Other formats carry a field of their own: Half-Life's
// studio models ("IDST" version 10) at offset 136 (format/studio_header.h),
// Quake 3's MD3 at 72 (format/md3.h), Inter-Quake models at 24
// (format/iqm.h). QTest's models ("IDPO" version 3) have none, their byte
// 76 is other data; nor have Quake II's MD2, DarkPlaces', Zymotic's, Doom
// 3's MD5 and Unreal's PSK models, which some engines load in a model's
// place too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "format/md3.h"
#include "format/studio_header.h"

inline constexpr long long FLAG_OFFSET = 76;
inline constexpr std::size_t FLAGS_FIELD_SIZE = 4;
inline constexpr std::size_t MDL_HEADER_SIZE = 84;
// The longest header, RAPO's.
inline constexpr std::size_t MDL_HEADER_MOST = 88;
// The most of a file's first bytes that say what model it is: a studio
// model's header.
inline constexpr std::size_t FIRST_BYTES_MOST = STUDIO_HEADER_SIZE;

// How long a frame, or an image of a skin, lasts where no interval says:
// Quake animates its models at 10 frames a second.
inline constexpr float DEFAULT_INTERVAL = 0.1f;

// A kind of model that the header's identifier and version announce.
struct model_format {
	const char *identifier;  // "IDPO", as --json names it
	std::size_t magic_size;  // the bytes of it that start a file: 4, or 16 with a NUL
	int32_t version;
	std::size_t version_at;  // where the version lies
	std::size_t header_size;  // where the skins start
	bool hexen2;  // its effects are Hexen II's, whatever game is asked for
	long long flags_offset;  // where its flags field lies
	bool studio;  // a Half-Life studio model: its flags are named as Half-Life's
	// Quake's own layout, whose skins (format/skins.h) and shape
	// (format/frames.h) follow the header.
	bool alias;
	// Its triangles' corners are 16-bit, skin vertices of their own
	// (format/frames.h).
	bool short_corners;
	const char *title;  // as a message names a model of it: "an MD3 model"
};

// A format of models that has no flags field: its magic and how many bytes
// of it start a file, the version it has (or -1, any), and how a message
// names it ("Quake II model (MD2)").
struct flagless_format {
	const char *magic;
	std::size_t magic_size;
	int32_t version;
	const char *name;
	const char *title;
};

// The longest identifier a header reports.
inline constexpr std::size_t IDENTIFIER_MOST = 16;

// What the header says, once it has been read.
struct mdl_header {
	char format[IDENTIFIER_MOST];  // the identifier, as read
	int32_t version;
	uint32_t flags;
	int32_t skin_count, skin_width, skin_height;
	float scale[3], origin[3], radius, eye[3], size;
	int32_t vertex_count, triangle_count, frame_count, sync_type;
	// The skin vertices: RAPO's own count (0 where its header is cut
	// short), the vertex count for the others.
	int32_t skin_vertex_count;
	const model_format *known = nullptr;  // the format it is; none for a wrong version
	studio_header studio;  // of a studio model
	md3_header md3;  // of an MD3 model
	uint32_t file_size = 0;  // of an IQM model, as its header says
	const flagless_format *flagless = nullptr;  // of a model of no flags field
};

// Why a file is no model whose flags can be read: none, not a model, the
// version of no model with flags, too short; a QTest model, which has no
// flags field; a studio model whose length is less than its header; a
// studio model's texture file, or its sequence file, whose flags are not
// a model's; a model of another format of no flags field.
enum class header_problem {
	NONE,
	NOT_A_MODEL,
	WRONG_VERSION,
	TOO_SHORT,
	QTEST,
	STUDIO_LENGTH,
	TEXTURE_FILE,
	SEQUENCE_FILE,
	NO_FLAGS_FIELD
};

// Every format that carries a flags field, Quake's first.
std::span<const model_format> model_formats();

// Every format of models that has no flags field.
std::span<const flagless_format> flagless_formats();

// The versions of the formats whose identifier is `identifier`, as a
// message lists them: "15", "1 or 2".
std::string versions_of(const char *identifier);

// Why the flags of the model of `header` may not be written in its `size`
// bytes, as a message says it, or an empty text where they may: an MD3
// whose parts lie outside it, an IQM whose size field is not its size.
std::string layout_refusal(const mdl_header &header, long long size);

// Reads the header from the first `size` bytes of a file (the start of a
// model holds at least MDL_HEADER_SIZE of them, RAPO's header
// MDL_HEADER_MOST, a studio model's STUDIO_HEADER_SIZE, an MD3's and an
// IQM's their own). The identifier and the version are given even when
// the version is the wrong one, and for QTest models and sequence files,
// which need only their first 8 bytes to be known, and for the formats of
// no flags field, known by their first bytes.
header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header);
