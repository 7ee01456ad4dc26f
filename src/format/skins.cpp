/*
 * Walks the skins of a model forward from the end of its header, with a cursor that holds the
 * place reached and the model's end. The census reads every skin a block at a time and keeps only
 * counts; the frame functions load the pixels of the first skin. Both take the size of an image
 * from image_size_of, and stop at the first problem they meet.
 */
#include "format/skins.h"

#include <cstring>

#include "format/byte_order.h"

namespace {

// Images are read this much at a time.
constexpr std::size_t BLOCK = 64 * 1024;

// The model, read forward from an offset, within its size.
struct cursor {
	// A reference, so the reader must outlive the cursor; those made below refer to their
	// function's own parameter.
	const byte_reader &read;
	long long at, end;

	// Reads a little-endian int32 there.
	skins_problem int32(int32_t *value)
	{
		unsigned char bytes[4];
		// A model shorter than its header makes the difference negative, which is refused here
		// too.
		if (end - at < 4)
			return skins_problem::PAST_END;
		const long long n = read(bytes, sizeof bytes, at);
		if (n != 4)
			return n < 0 ? skins_problem::READ_FAILED : skins_problem::PAST_END;
		at += 4;
		*value = static_cast<int32_t>(little_endian_32(bytes));
		return skins_problem::NONE;
	}
};

// Counts the two indices in one image of `size` bytes, and notes it in the
// census as `id`.
skins_problem count_image(cursor *c, long long size, skin_image id, skin_census *census,
    unsigned char *block)
{
	// The whole image must fit before any of it is read.
	if (c->end - c->at < size)
		return skins_problem::PAST_END;
	uint64_t zeros = 0, whites = 0;
	for (long long left = size; left > 0;) {
		const std::size_t piece = left < static_cast<long long>(BLOCK) ?
		    static_cast<std::size_t>(left) :
		    BLOCK;
		const long long n = c->read(block, piece, c->at);
		if (n != static_cast<long long>(piece))
			return n < 0 ? skins_problem::READ_FAILED : skins_problem::PAST_END;
		for (std::size_t i = 0; i < piece; i++) {
			zeros += block[i] == 0;
			whites += block[i] == 255;
		}
		c->at += n;
		left -= n;
	}
	// Reached only once the whole image has been read, so one that fails is not counted.
	census->images++;
	// The count goes on after the list is full: a ninth image makes the count 9 and leaves 8 in
	// the list.
	const auto note = [id](uint64_t *count, std::vector<skin_image> *first) {
		if ((*count)++ < CENSUS_NAMED)
			first->push_back(id);
	};
	if (whites == 0)
		note(&census->without_255, &census->first_without_255);
	if (zeros == 0)
		note(&census->without_0, &census->first_without_0);
	if (whites == 0 && zeros == 0)
		note(&census->without_either, &census->first_without_either);
	return skins_problem::NONE;
}

// The pixels of each image of the model's skins, or why it has none.
skins_problem image_size_of(const mdl_header &header, long long *size)
{
	// Without a known format there is no header_size to start from. Callers may use `known` once
	// this has returned NONE.
	if (header.known == nullptr)
		return skins_problem::READ_FAILED;
	if (header.skin_count < 1)
		return skins_problem::NO_SKIN;
	// With both at least 1 the product is too, so the divisions by it below never divide by zero.
	// It is taken in 64 bits, since 65536 * 65536 does not fit in 32.
	if (header.skin_width < 1 || header.skin_height < 1)
		return skins_problem::BAD_SIZE;
	*size = static_cast<long long>(header.skin_width) *
	    static_cast<long long>(header.skin_height);
	return skins_problem::NONE;
}

}  // namespace

skins_problem census_of_skins(const mdl_header &header, long long model_size,
    const byte_reader &read, skin_census *census)
{
	*census = skin_census{};
	long long image_size;
	if (skins_problem problem = image_size_of(header, &image_size);
	    problem != skins_problem::NONE)
		return problem;
	cursor c = { read, static_cast<long long>(header.known->header_size), model_size };
	// One buffer serves all the images, which have the same size: 64000 bytes for 320 by 200, and
	// never more than BLOCK.
	std::vector<unsigned char> block(static_cast<std::size_t>(
	    image_size < static_cast<long long>(BLOCK) ? image_size : BLOCK));
	for (uint32_t skin = 0; skin < static_cast<uint32_t>(header.skin_count); skin++) {
		int32_t type, count;
		skins_problem problem = c.int32(&type);
		if (problem != skins_problem::NONE)
			return problem;
		// A group's count is tested by division before its images are read: with 200000 bytes left
		// and images of 64000, 200000 / 64004 is 3, so a count of 4 runs past the end.
		if (type == 0) {
			problem = count_image(&c, image_size, { skin, -1 }, census, block.data());
		} else if ((problem = c.int32(&count)) != skins_problem::NONE) {
			return problem;
		} else if (count < 1 || (c.end - c.at) / (4 + image_size) < count) {
			// Each image of the group needs its interval and its pixels.
			return count < 1 ? skins_problem::BAD_GROUP : skins_problem::PAST_END;
		} else {
			// The census has no use for the intervals and steps over them unread.
			c.at += 4LL * count;
			for (int32_t image = 0; image < count && problem == skins_problem::NONE;
			     image++)
				problem = count_image(&c, image_size, { skin, image }, census,
				    block.data());
		}
		if (problem != skins_problem::NONE)
			return problem;
	}
	return skins_problem::NONE;
}

// The images of the first skin: all of them, or the first alone.
static skins_problem skin_frames(const mdl_header &header, long long model_size,
    const byte_reader &read, long long most, bool all, std::vector<skin_frame> *frames)
{
	frames->clear();
	long long image_size;
	if (skins_problem problem = image_size_of(header, &image_size);
	    problem != skins_problem::NONE)
		return problem;
	cursor c = { read, static_cast<long long>(header.known->header_size), model_size };
	int32_t type, count = 1;
	skins_problem problem = c.int32(&type);
	std::vector<float> ends = { 0.1f };
	if (problem == skins_problem::NONE && type != 0) {
		// A group: its count and intervals come before its images.
		if ((problem = c.int32(&count)) != skins_problem::NONE)
			return problem;
		if (count < 1)
			return skins_problem::BAD_GROUP;
		// Tested before the loop, so that a huge count cannot make `ends` grow beyond what the
		// model's bytes could hold.
		if ((c.end - c.at) / (4 + image_size) < count)
			return skins_problem::PAST_END;
		ends.clear();
		for (int32_t i = 0; i < count; i++) {
			int32_t bits = 0;
			if ((problem = c.int32(&bits)) != skins_problem::NONE)
				return problem;
			float interval;
			memcpy(&interval, &bits, sizeof interval);
			// The ends must rise. Intervals of 0.2, 0.2 and 0.5 give 0.2, 0.3 and 0.5; a NaN fails
			// the comparison and also becomes the end before it plus 0.1.
			const float before = ends.empty() ? 0 : ends.back();
			ends.push_back(
			    interval > before && interval < 1e6f ? interval : before + 0.1f);
		}
	}
	if (problem != skins_problem::NONE)
		return problem;
	// Cut down only here, after all the intervals have been read, so that the cursor stands at the
	// first image.
	if (!all)
		count = 1;
	// Dividing avoids a product that could overflow: with `most` at 100000 and images of 64000,
	// the quotient is 1 and two images are refused.
	if (image_size > most || count > most / image_size)
		return skins_problem::BAD_SIZE;
	for (int32_t i = 0; i < count; i++) {
		if (c.end - c.at < image_size)
			return skins_problem::PAST_END;
		skin_frame frame;
		frame.pixels.resize(static_cast<std::size_t>(image_size));
		frame.ends = ends[static_cast<std::size_t>(i)];
		const long long n = read(frame.pixels.data(), frame.pixels.size(), c.at);
		if (n != image_size) {
			// Frames already loaded are dropped, so a failed read leaves no partial animation.
			frames->clear();
			return n < 0 ? skins_problem::READ_FAILED : skins_problem::PAST_END;
		}
		c.at += image_size;
		frames->push_back(std::move(frame));
	}
	return skins_problem::NONE;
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
	// NONE means that at least one frame was loaded, so the first exists.
	if (problem == skins_problem::NONE)
		*pixels = std::move(frames[0].pixels);
	return problem;
}

const char *skins_problem_text(skins_problem problem)
{
	switch (problem) {
	case skins_problem::NO_SKIN:
		return "it has none";
	case skins_problem::BAD_SIZE:
		return "they have no width or no height";
	case skins_problem::BAD_GROUP:
		return "a group of them has no image";
	case skins_problem::PAST_END:
		return "they run past the end of the model";
	case skins_problem::READ_FAILED:
		return "reading them failed";
	case skins_problem::NONE:
		break;
	}
	return "";
}
