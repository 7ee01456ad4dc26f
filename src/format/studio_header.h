// The header of a Half-Life studio model, little-endian throughout.
//
// A model ("IDST" version 10) has a header of 244 bytes: at 8 its name
// (64 bytes), at 72 its length (the whole file's size), at 136 the 32-bit
// model flags, at 140 and 164 the counts of its bones and sequences, at
// 180 the count of its textures and at 184 where their table starts, at
// 188 where their pixels start, at 204 the count of its body parts. Each
// texture is a record of 80 bytes: its name (64 bytes), at 64 its 32-bit
// flags, at 68 and 72 its width and height, at 76 where its pixels lie
// (width x height palette indices, then a palette of 256 RGB colours).
//
// A model compiled with its textures apart has none of its own (its count
// is 0): they are in a texture file beside it, NAMET.mdl (or NAMEt.mdl),
// itself an IDST model of no body part, no bone, no sequence and no name,
// whose word at 136 no engine reads. A model's sequences may be in
// sequence files, NAME01.mdl and on: "IDSQ" version 10, a header of 76
// bytes (identifier, version, name, length) and no flags at all.
#pragma once

#include <cstddef>
#include <cstdint>

// The header, by the offsets of its fields from its start, each 32-bit
// but the name.
inline constexpr std::size_t STUDIO_HEADER_SIZE = 244;
inline constexpr int32_t STUDIO_VERSION = 10;
inline constexpr std::size_t STUDIO_VERSION_AT = 4, STUDIO_NAME_AT = 8, STUDIO_LENGTH_AT = 72,
			     STUDIO_BONES_AT = 140, STUDIO_SEQUENCES_AT = 164,
			     STUDIO_TEXTURES_AT = 180, STUDIO_TEXTURE_INDEX_AT = 184,
			     STUDIO_TEXTURE_DATA_AT = 188, STUDIO_BODY_PARTS_AT = 204;
inline constexpr long long STUDIO_FLAGS_OFFSET = 136;
// A texture's record, likewise.
inline constexpr std::size_t STUDIO_TEXTURE_SIZE = 80, TEXTURE_NAME_SIZE = 64,
			     TEXTURE_WIDTH_AT = 68, TEXTURE_HEIGHT_AT = 72, TEXTURE_PIXELS_AT = 76;
inline constexpr long long TEXTURE_FLAGS_OFFSET = 64;

// What a studio model's header says of it, for its flags and textures.
struct studio_header {
	bool named = false;  // its name is not empty
	int32_t length = 0;
	int32_t bone_count = 0, sequence_count = 0, body_part_count = 0;
	int32_t texture_count = 0, texture_index = 0, texture_data_index = 0;
};

// The fields of a studio header's 244 bytes at `bytes`.
studio_header read_studio_header(const unsigned char *bytes);

// Whether the header is that of a texture file: textures, and no body
// part, bone, sequence or name.
bool is_texture_file(const studio_header &header);
