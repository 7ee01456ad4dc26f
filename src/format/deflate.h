// Deflating a member's data anew, as zip keeps it (raw deflate, no zlib
// header), with zlib: what a zip archive's changed member is written with.
// The page deflates with the browser's own CompressionStream instead.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

struct deflation;
using deflation_owner = std::unique_ptr<deflation, void (*)(deflation *)>;

// A stream at zlib's `level` (1 to 9). Null when no memory is left for it.
deflation_owner make_deflation(int level);

// Deflates `size` more bytes of the data, the last of them where
// `finish`, and gives what comes out to `out`, a piece at a time. False
// when zlib or `out` fails.
bool deflate_more(deflation *stream, const void *bytes, std::size_t size, bool finish,
    const std::function<bool(const void *out, std::size_t size)> &out);
