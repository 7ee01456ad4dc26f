// CRC-32 as zip archives keep it for each member's data (the polynomial
// 0xEDB88320, reflected, as PKZIP and zlib compute it): one implementation
// for every front end, the page's too.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of what came before (`crc`, 0 to start) and the `size` bytes
// at `bytes`.
uint32_t crc32_of(uint32_t crc, const void *bytes, std::size_t size);
