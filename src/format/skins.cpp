/*
 * Finds the images of a model's skins and reads their pixels. walk_skins steps through the skins
 * from the end of the header, reading only types, counts and intervals, and hands the place of
 * each image to a visitor. The census and the frame readers pass such visitors, which read the
 * pixels themselves through the same reader. A visitor can only say stop, and a stopped walk
 * reports NONE, so they keep their own failure in a captured variable that is looked at after the
 * walk.
 */
#include "format/skins.h"

#include <memory>

#include "format/byte_order.h"
#include "format/table.h"

namespace {

// Images are read this much at a time.
constexpr std::size_t BLOCK = 64 * 1024;

// What a read that did not give `wanted` bytes means for the skins.
skins_problem short_read(long long n)
{
	return n == READ_FAILED ? skins_problem::READ_FAILED :
	    n == READ_CORRUPT   ? skins_problem::CORRUPT :
				  skins_problem::PAST_END;
}

// The model, read forward from an offset, within its size.
struct cursor {
	// Held by reference: the reader must outlive the cursor.
	const byte_reader &read;
	long long at, end;

	// Reads `size` bytes there.
	skins_problem take(void *buffer, long long size)
	{
		// Written as a subtraction so that a large `size` cannot overflow. It also refuses a model
		// that ends before its header does, where the difference is negative.
		if (end - at < size)
			return skins_problem::PAST_END;
		const long long n = read(buffer, static_cast<std::size_t>(size), at);
		if (n != size)
			return short_read(n);
		at += size;
		return skins_problem::NONE;
	}

	// Reads a little-endian int32 there.
	skins_problem int32(int32_t *value)
	{
		unsigned char bytes[4];
		const skins_problem problem = take(bytes, sizeof bytes);
		if (problem == skins_problem::NONE)
			*value = static_cast<int32_t>(little_endian_32(bytes));
		return problem;
	}
};

// The pixels of each image of the model's skins, or why it has none.
skins_problem image_size_of(const mdl_header &header, long long *size)
{
	if (header.known == nullptr)
		return skins_problem::READ_FAILED;
	if (header.skin_count < 1)
		return skins_problem::NO_SKIN;
	// Both sides being 1 or more, the size is too, which the division in walk_skins relies on. Two
	// int32 sides multiply to less than 2^62, so the product fits.
	if (header.skin_width < 1 || header.skin_height < 1)
		return skins_problem::BAD_SIZE;
	*size = static_cast<long long>(header.skin_width) *
	    static_cast<long long>(header.skin_height);
	return skins_problem::NONE;
}

// Counts the two indices in one image of `size` bytes at `image.offset`,
// and notes it in the census.
skins_problem count_image(const byte_reader &read, const placed_image &image, long long size,
    skin_census *census, unsigned char *block, std::size_t block_size)
{
	uint64_t zeros = 0, whites = 0, glowing = 0;
	for (long long at = image.offset, left = size; left > 0;) {
		const std::size_t piece = left < static_cast<long long>(block_size) ?
		    static_cast<std::size_t>(left) :
		    block_size;
		const long long n = read(block, piece, at);
		if (n != static_cast<long long>(piece))
			return short_read(n);
		// Counted a piece at a time in 32 bits, which the compiler
		// does many pixels at once.
		uint32_t piece_zeros = 0, piece_whites = 0, piece_glowing = 0;
		// The comparisons add 0 or 1 without a branch. A piece is at most BLOCK, 65536 bytes, so
		// the 32-bit counts cannot overflow.
		for (std::size_t i = 0; i < piece; i++) {
			const unsigned char index = block[i];
			piece_zeros += index == 0;
			piece_whites += index == 255;
			piece_glowing += is_fullbright_colour(index);
		}
		zeros += piece_zeros;
		whites += piece_whites;
		glowing += piece_glowing;
		at += n;
		left -= n;
	}
	// The census changes only once the whole image has been read, so an image that fails midway
	// adds nothing to it.
	census->images++;
	census->glowing += glowing;
	census->white += whites;
	// A single image has the number -1, so 0 marks the first image of a group and counts that
	// group once.
	if (image.id.image == 0)
		census->groups++;
	// As the software renderers test it: a NaN passes.
	if (image.id.image >= 0 && image.interval <= 0)
		census->intervals_not_positive++;
	const auto note = [&image](uint64_t *count, std::vector<skin_image> *first) {
		// The count goes up for every image noted, while the list stops growing at CENSUS_NAMED
		// names.
		if ((*count)++ < CENSUS_NAMED)
			first->push_back(image.id);
	};
	if (whites == 0)
		note(&census->without_255, &census->first_without_255);
	if (zeros == 0)
		note(&census->without_0, &census->first_without_0);
	if (whites == 0 && zeros == 0)
		note(&census->without_either, &census->first_without_either);
	if (glowing > 0)
		note(&census->glowing_images, &census->first_glowing);
	if (whites > 0)
		note(&census->white_images, &census->first_white);
	return skins_problem::NONE;
}

}  // namespace

skins_problem walk_skins(const mdl_header &header, long long model_size, const byte_reader &read,
    const std::function<bool(const placed_image &image)> &visit, long long *end)
{
	long long image_size;
	if (skins_problem problem = image_size_of(header, &image_size);
	    problem != skins_problem::NONE)
		return problem;
	// The skins start right after the header.
	cursor c = { read, static_cast<long long>(header.known->header_size), model_size };
	std::vector<unsigned char> intervals;
	for (uint32_t skin = 0; skin < static_cast<uint32_t>(header.skin_count); skin++) {
		int32_t type, count = 1;
		skins_problem problem = c.int32(&type);
		if (problem == skins_problem::NONE && type != 0)
			problem = c.int32(&count);
		if (problem != skins_problem::NONE)
			return problem;
		if (type != 0 && count < 1)
			return skins_problem::BAD_GROUP;
		// Each image of a group needs its interval and its pixels.
		const long long each = type != 0 ? 4 + image_size : image_size;
		// Dividing avoids the overflow that count * each could reach. With 100 bytes left and
		// images of 16 pixels, each takes 4 + 16 = 20, so a group of 5 fits and one of 6 does not.
		// The test also comes before the resize below, so a false count cannot ask for more memory
		// than the model's size warrants.
		if ((c.end - c.at) / each < count)
			return skins_problem::PAST_END;
		intervals.resize(type != 0 ? 4 * static_cast<std::size_t>(count) : 0);
		if (type != 0 &&
		    (problem = c.take(intervals.data(), 4LL * count)) != skins_problem::NONE)
			return problem;
		// A group holds all its intervals first, then all its images, so the cursor now stands at
		// the first pixel.
		for (int32_t i = 0; i < count; i++) {
			const placed_image image = { { skin, type != 0 ? i : -1 }, count, c.at,
				type != 0 ? little_endian_float(intervals.data() + 4 * i) : 0 };
			// Moves past the pixels without reading them; `image` already holds where they start.
			c.at += image_size;
			// `end` stays unwritten when the visitor stops the walk, since the later skins have
			// not been measured.
			if (!visit(image))
				return skins_problem::NONE;
		}
	}
	*end = c.at;
	return skins_problem::NONE;
}

skins_problem census_of_skins(const mdl_header &header, long long model_size,
    const byte_reader &read, skin_census *census)
{
	*census = skin_census{};
	long long image_size = 0;
	if (skins_problem problem = image_size_of(header, &image_size);
	    problem != skins_problem::NONE)
		return problem;
	// Left unset: every byte counted is read into it first.
	const std::size_t block_size = static_cast<std::size_t>(
	    image_size < static_cast<long long>(BLOCK) ? image_size : BLOCK);
	const std::unique_ptr<unsigned char[]> block{ new unsigned char[block_size] };
	skins_problem counted = skins_problem::NONE;
	const skins_problem walked = walk_skins(
	    header, model_size, read,
	    [&](const placed_image &image) {
		    counted = count_image(read, image, image_size, census, block.get(), block_size);
		    return counted == skins_problem::NONE;
	    },
	    &census->end);
	// A failed count stops the walk with NONE, so `walked` holds an error only where the counting
	// had none.
	return walked != skins_problem::NONE ? walked : counted;
}

// The images of the first skin: all of them, or the first alone.
static skins_problem skin_frames(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, bool all, std::vector<skin_frame> *frames)
{
	frames->clear();
	long long image_size = 0, end;
	skins_problem problem = image_size_of(header, &image_size);
	if (problem != skins_problem::NONE)
		return problem;
	float before = 0;
	const skins_problem walked = walk_skins(
	    header, model_size, read,
	    [&](const placed_image &image) {
		    if (image.id.skin > 0)
			    return false;
		    const int32_t count = all ? image.images : 1;
		    // Tested once, at the first image (-1 or 0), before anything is allocated. With `most`
		    // 1000 and images of 300 bytes, 1000 / 300 = 3, so a group of 4 is refused; dividing
		    // keeps the product from overflowing.
		    if (image.id.image <= 0 && (image_size > most || count > most / image_size)) {
			    problem = skins_problem::BAD_SIZE;
			    return false;
		    }
		    // An interval that is no time after the one before counts as an
		    // image of the default length.
		    const float interval = image.interval;
		    // Intervals are times counted from the start of the group, not lengths. After an end
		    // of 0.2, an interval of 0.5 ends the frame at 0.5, while one of 0.1 ends it at 0.2 +
		    // DEFAULT_INTERVAL. A NaN fails the comparisons and so takes the default as well.
		    before = image.id.image >= 0 && interval > before && interval < 1e6f ?
			interval :
			before + DEFAULT_INTERVAL;
		    skin_frame frame;
		    frame.pixels.resize(static_cast<std::size_t>(image_size));
		    frame.ends = before;
		    const long long n = read(frame.pixels.data(), frame.pixels.size(),
			image.offset);
		    if (n != image_size) {
			    problem = short_read(n);
			    return false;
		    }
		    frames->push_back(std::move(frame));
		    // Stops after the last image wanted, so that damage in a later skin does not spoil the
		    // first.
		    return all && image.id.image + 1 < image.images;
	    },
	    &end);
	if (walked != skins_problem::NONE)
		problem = walked;
	// Frames read before the failure are dropped, so the caller gets the whole set or none.
	if (problem != skins_problem::NONE)
		frames->clear();
	return problem;
}

skins_problem first_skin_frames(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, std::vector<skin_frame> *frames)
{
	return skin_frames(header, model_size, read, most, true, frames);
}

skins_problem first_skin_image(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, std::vector<unsigned char> *pixels)
{
	std::vector<skin_frame> frames;
	const skins_problem problem = skin_frames(header, model_size, read, most, false, &frames);
	pixels->clear();
	// There is a frame here: the walk refuses a model without skins and a group without images, so
	// success means that the visitor stored at least one.
	if (problem == skins_problem::NONE)
		*pixels = std::move(frames[0].pixels);
	return problem;
}

// Each problem, as a note says it.
static const struct skins_text {
	skins_problem problem;
	const char *text;
} SKINS_TEXTS[] = {
	{ skins_problem::NONE, "" },
	{ skins_problem::NO_SKIN, "it has none" },
	{ skins_problem::BAD_SIZE, "they have no width or no height" },
	{ skins_problem::BAD_GROUP, "a group of them has no image" },
	{ skins_problem::PAST_END, "they run past the end of the model" },
	{ skins_problem::READ_FAILED, "reading them failed" },
	{ skins_problem::CORRUPT, "their deflated data is corrupt or ends early" },
};

// The text is a string literal, which the caller must not free.
const char *skins_problem_text(skins_problem problem)
{
	return row_of(SKINS_TEXTS, &skins_text::problem, problem)->text;
}
