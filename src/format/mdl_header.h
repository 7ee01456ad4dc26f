// The header of a Quake model (.MDL), little-endian throughout: the
// identifier "IDPO" with the version 6 (Quake, and Hexen II's original
// models), or "RAPO" with the version 50 (Hexen II's mission pack); the
// scale and origin, the bounding radius, the eye position, the skin count
// and size, the vertex, triangle and frame counts and the sync type; then,
// at offset 76, the 32-bit flags field, whose low byte is the flag byte;
// and the model's size: 84 bytes in all. A mission-pack model adds fields
// after these.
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
	bool hexen2;  // its effects are Hexen II's, whatever game is asked for
};

// What the header says, once it has been read.
struct mdl_header {
	char format[5];  // the identifier, as read
	int32_t version;
	uint32_t flags;
	const model_format *known = nullptr;  // the format it is; none for a wrong version
};

// Why a file is no model.
enum class header_problem { NONE, NOT_A_MODEL, WRONG_VERSION, TOO_SHORT };

// Reads the header from the first `size` bytes of a file (the start of a
// model holds at least MDL_HEADER_SIZE of them). The identifier and the
// version are given even when the version is the wrong one.
header_problem read_mdl_header(const unsigned char *bytes, std::size_t size, mdl_header *header);
