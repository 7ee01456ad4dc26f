// The skins of a model, which follow its header (format/mdl_header.h):
// skin_count of them, each a little-endian int32 type, then for type 0 (a
// single skin) skin_width * skin_height bytes of palette indices; for any
// other type (a group, as the engines read it) an int32 count, that many
// float32 intervals, and that many images of skin_width * skin_height
// bytes.
//
// What holey does is made of two palette indices: 255 is see-through in
// most engines, 0 in others. The census tells, for every image, whether it
// has pixels of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "format/mdl_header.h"
#include "format/reader.h"

// An image of the skins: skin `skin`, and image `image` of its group (-1
// for a single skin).
struct skin_image {
	uint32_t skin;
	int32_t image;
};

// An image as the layout of the skins places it: which it is, how many
// images its skin has (1 for a single skin), where its pixels lie, and the
// interval its group gives it (the time from the group's start at which
// it ends, as read; 0 for a single skin).
struct placed_image {
	skin_image id;
	int32_t images;
	long long offset;
	float interval;
};

// How many images lack pixels of index 255, of index 0, and of both, and
// the first few of each, in their order; the pixels that glow where an
// engine draws fullbrights (GLOW_FIRST to GLOW_LAST, and 255, which glows where
// holey does not cut it), with the first few images that have them; the
// skin groups, and the images of those whose interval is no time after
// the start; and where the skins end, which the shape follows.
struct skin_census {
	uint64_t images = 0;
	uint64_t without_255 = 0, without_0 = 0, without_either = 0;
	std::vector<skin_image> first_without_255, first_without_0, first_without_either;
	uint64_t glowing = 0, white = 0;  // pixels
	std::vector<skin_image> first_glowing, first_white;
	uint64_t glowing_images = 0, white_images = 0;
	uint64_t groups = 0, intervals_not_positive = 0;
	long long end = 0;
};

// The fullbright colours of Quake's palette, the first and the last of
// them: 255, after them, is told apart, as engines differ on it.
inline constexpr int GLOW_FIRST = 224, GLOW_LAST = 254;

// Whether `index` is of the fullbright colours, GLOW_FIRST to GLOW_LAST.
constexpr bool is_fullbright_colour(unsigned char index)
{
	return static_cast<unsigned char>(index - GLOW_FIRST) <= GLOW_LAST - GLOW_FIRST;
}

// How many images of each kind a census names.
inline constexpr std::size_t CENSUS_NAMED = 8;

// Why the skins could not be read: none; no skin at all; a width or a
// height of zero or less; a group of no image, or of more than the model
// can hold; counts or sizes that run past the end of the model; a read
// that failed (errno says why); data that cannot be inflated.
enum class skins_problem { NONE, NO_SKIN, BAD_SIZE, BAD_GROUP, PAST_END, READ_FAILED, CORRUPT };

// Walks the layout of the skins of the model whose `header` was read, of
// `model_size` bytes, which `read` reads at offsets counted from its start:
// gives `visit` each image in order, a skin's images once the skin is known
// to hold them all within the model, and `*end` the offset where the skins
// end. `visit` may stop the walk by giving false. NONE (when stopped too),
// or why the skins cannot be walked.
skins_problem walk_skins(const mdl_header &header, long long model_size, const byte_reader &read,
    const std::function<bool(const placed_image &image)> &visit, long long *end);

// Counts the pixels of index 0 and 255 of every skin image of the model
// whose `header` was read, of `model_size` bytes (its file, or its member
// of an archive), which `read` reads at offsets counted from its start:
// only the skins, a block at a time, and never past the model's end.
skins_problem census_of_skins(const mdl_header &header, long long model_size,
    const byte_reader &read, skin_census *census);

// Reads the first image of the first skin (of its group, for a group) into
// `pixels`, skin_width * skin_height palette indices a row at a time from
// the top, when it has at most `most` of them: a preview. NONE, or why it
// cannot be read; BAD_SIZE also for an image of more than `most` pixels.
skins_problem first_skin_image(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, std::vector<unsigned char> *pixels);

// The images of the first skin, as an engine shows it: one, or each of its
// group's, until the time (in seconds from the start) that its interval
// says; skin_width * skin_height palette indices each, a row at a time
// from the top, when they have at most `most` pixels in all. NONE, or why
// they cannot be read (BAD_SIZE also for more than `most` pixels).
struct skin_frame {
	std::vector<unsigned char> pixels;
	float ends;
};
skins_problem first_skin_frames(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, std::vector<skin_frame> *frames);

// What a problem is, as a note says it.
const char *skins_problem_text(skins_problem problem);
