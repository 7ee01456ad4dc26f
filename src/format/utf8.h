// UTF-8, the text of names inside both programs on every platform. A name
// read from a file or a folder may hold any bytes; these say which of them
// are characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the valid UTF-8 sequence that starts `bytes` (no overlong
// form, no UTF-16 surrogate, nothing above U+10FFFF), or 0 when it starts
// none (or `bytes` is empty).
std::size_t utf8_length(std::string_view bytes);

// The character of the valid sequence of `length` bytes at the start of
// `bytes`, as utf8_length found it.
uint32_t utf8_character(std::string_view bytes, std::size_t length);

// True when every byte of `bytes` is part of valid UTF-8.
bool is_utf8(std::string_view bytes);
