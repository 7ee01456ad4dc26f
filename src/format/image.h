// The headers of the image files engines draw as external skins, as far
// as they say whether an image has an alpha channel: PNG (its colour type,
// byte 25, 4 or 6: grey or colour with alpha), TGA (32 bits a pixel at
// byte 16, or alpha bits in the descriptor at 17), DDS (the pixel format's
// alpha flag at 80, or DXT3 or DXT5 at 84). Other images (JPEG, PCX, the
// palette's .lmp) have none.
#pragma once

#include <cstddef>

// The bytes of an image's start that tell.
inline constexpr std::size_t IMAGE_HEADER_SIZE = 88;

// Whether the image whose first `size` bytes are `bytes`, named `name`, has
// an alpha channel.
bool image_has_alpha(const unsigned char *bytes, std::size_t size, const char *name);
