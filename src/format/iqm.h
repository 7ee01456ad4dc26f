// Inter-Quake models (IQM), which engines of Quake load in a model's
// place: little-endian, the magic "INTERQUAKEMODEL" and its NUL (16
// bytes); at 16 the version (1 or 2), at 20 the file's size, at 24 a
// 32-bit flags field (FTE's iqmtool writes the Quake model flags there),
// then the counts and offsets of its parts: 124 bytes (iqm/iqm.h of the
// format's own tools, as DarkPlaces' model_iqm.h and FTE's com_mesh.c read
// it).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char IQM_MAGIC[] = "INTERQUAKEMODEL";  // and its NUL: sizeof 16
inline constexpr std::size_t IQM_HEADER_SIZE = 124, IQM_VERSION_AT = 16, IQM_SIZE_AT = 20;
inline constexpr long long IQM_FLAGS_OFFSET = 24;
