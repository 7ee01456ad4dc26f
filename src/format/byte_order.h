// The byte order of the files: every integer of a model's header, of a
// PAK directory and of a zip archive's records is little-endian, its
// lowest byte first.
#pragma once

#include <cstdint>
#include <cstring>

// The 16-, 32- and 64-bit integers at `bytes`.
inline uint16_t little_endian_16(const unsigned char *bytes)
{
	return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t little_endian_32(const unsigned char *bytes)
{
	return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
	    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t little_endian_64(const unsigned char *bytes)
{
	return little_endian_32(bytes) | uint64_t{ little_endian_32(bytes + 4) } << 32;
}

// The IEEE 754 float32 at `bytes`, as the models keep their coordinates
// and intervals.
inline float little_endian_float(const unsigned char *bytes)
{
	const uint32_t bits = little_endian_32(bytes);
	float value;
	memcpy(&value, &bits, sizeof value);
	return value;
}

// Writes `value` at `bytes`, as the functions above read it.
inline void put_little_endian_16(unsigned char *bytes, uint16_t value)
{
	bytes[0] = static_cast<unsigned char>(value);
	bytes[1] = static_cast<unsigned char>(value >> 8);
}

inline void put_little_endian_32(unsigned char *bytes, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put_little_endian_64(unsigned char *bytes, uint64_t value)
{
	put_little_endian_32(bytes, static_cast<uint32_t>(value));
	put_little_endian_32(bytes + 4, static_cast<uint32_t>(value >> 32));
}
