// Quake 3's models (MD3), which engines of Quake load in a model's place:
// little-endian, "IDP3" version 15; at 8 the model's name (64 bytes); at
// 72 a 32-bit flags field, which Quake 3 gives no meaning and the engines
// that read it read as a Quake model's; at 76 the counts of its frames,
// tags, surfaces and skins; at 92 where its frames, tags and surfaces
// start, and at 104 where it ends: 108 bytes. A frame is 56 bytes (its
// bounds, origin, radius and name), and each frame has a tag of 112 bytes
// for each of `tags` (a name, an origin and axes); each surface has a
// header of its own, with its own end (Quake III Arena
// code/qcommon/qfiles.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t MD3_HEADER_SIZE = 108;
inline constexpr int32_t MD3_VERSION = 15;
inline constexpr long long MD3_FLAGS_OFFSET = 72;
inline constexpr std::size_t MD3_COUNTS_AT = 76, MD3_OFFSETS_AT = 92;
inline constexpr long long MD3_FRAME_SIZE = 56, MD3_TAG_SIZE = 112;

// What an MD3 header says of the parts of its model.
struct md3_header {
	int32_t frames = 0, tags = 0, surfaces = 0, skins = 0;
	int32_t frames_at = 0, tags_at = 0, surfaces_at = 0, end_at = 0;
};

// The counts and offsets of the header of MD3_HEADER_SIZE bytes at `bytes`.
md3_header read_md3_header(const unsigned char *bytes);

// What of the model of `header` lies outside its `size` bytes, as a
// message says it ("its frames at 9000"), or an empty text where nothing
// does: its frames, its tags, the start of its surfaces and its end, each
// inside the file, of a count that is not negative.
std::string md3_outside(const md3_header &header, long long size);
