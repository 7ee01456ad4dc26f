// The header of a Quake model (.MDL), little-endian throughout: the
// identifier and the version; the scale and origin, the bounding radius,
// the eye position; the skin count and the skins' width and height (at 48,
// 52 and 56); the vertex, triangle and frame counts and the sync type;
// then, at offset 76, the 32-bit flags field, whose low byte is the flag
// byte; and the model's size: 84 bytes in all. Hexen II's mission-pack
// models add the count of their texture vertices, 88 bytes in all. The
// skins follow the header (format/skins.h).
//
// The formats that carry the flags field there: "IDPO" version 6 (Quake,
// and Hexen II's original models), "MD16" version 6 (QuakeForge's, an IDPO
// model with 16-bit vertex data after it), "RAPO" version 50 (Hexen II's
// mission pack). Two other .mdl files do not: QTest's models ("IDPO"
// version 3), whose byte 76 is other data, and Half-Life's ("IDST"
// version 10), whose flags are at offset 136.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr long long FLAG_OFFSET = 76;
inline constexpr std::size_t FLAGS_FIELD_SIZE = 4;
inline constexpr std::size_t MDL_HEADER_SIZE = 84;

// A kind of model that the header's identifier and version announce.
struct model_format {
	char identifier[5];  // "IDPO"
	int32_t version;
	std::size_t header_size;  // where the skins start
	bool hexen2;  // its effects are Hexen II's, whatever game is asked for
};

// What the header says, once it has been read.
struct mdl_header {
	char format[5];  // the identifier, as read
	int32_t version;
	uint32_t flags;
	int32_t skin_count, skin_width, skin_height;
	const model_format *known = nullptr;  // the format it is; none for a wrong version
};

// Why a file is no model whose flags can be read: none, not a model, the
// version of no model with flags, too short; or one of the two .mdl files
// that have no flags field at 76.
enum class header_problem { NONE, NOT_A_MODEL, WRONG_VERSION, TOO_SHORT, QTEST, HALF_LIFE };

// Reads the header from the first `size` bytes of a file (the start of a
// model holds at least MDL_HEADER_SIZE of them). The identifier and the
// version are given even when the version is the wrong one, and for QTest
// and Half-Life models, which need only their first 8 bytes to be known.
header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header);
