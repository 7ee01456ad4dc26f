#include "format/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "format/byte_order.h"
#include "format/skins.h"

namespace {

// A packed vertex, and the bounds and name that start a simple frame.
constexpr uint64_t PACKED = 4, FRAME_HEAD = 2 * PACKED + 16;

// The model read forward from an offset, within its size.
struct cursor {
	const byte_reader &read;
	uint64_t at, end;
	std::string *error;

	bool take(void *buffer, uint64_t size, const char *what)
	{
		if (size > end - at) {
			*error = std::string(what) + " run past the end of the model";
			return false;
		}
		if (read(buffer, static_cast<std::size_t>(size), static_cast<long long>(at)) !=
		    static_cast<long long>(size)) {
			*error = std::string("reading its ") + what + " failed";
			return false;
		}
		at += size;
		return true;
	}

	bool int32(int32_t *value, const char *what)
	{
		unsigned char bytes[4];
		if (!take(bytes, 4, what))
			return false;
		*value = static_cast<int32_t>(little_endian_32(bytes));
		return true;
	}

	bool skip(uint64_t size, const char *what)
	{
		if (size > end - at) {
			*error = std::string(what) + " run past the end of the model";
			return false;
		}
		at += size;
		return true;
	}
};

// One simple frame, read from `bytes`, its corners put into `frame` in the
// order of `corners` (vertex numbers).
void place_corners(const unsigned char *bytes, const std::vector<int32_t> &corners,
    const float scale[3], const float origin[3], model_frame *frame, model_shape *shape)
{
	frame->positions.resize(corners.size() * 3);
	for (std::size_t i = 0; i < corners.size(); i++) {
		const unsigned char *packed = bytes + FRAME_HEAD + PACKED * uint64_t(corners[i]);
		for (int axis = 0; axis < 3; axis++) {
			const float value = scale[axis] * packed[axis] + origin[axis];
			frame->positions[3 * i + axis] = value;
			shape->low[axis] = std::min(shape->low[axis], value);
			shape->high[axis] = std::max(shape->high[axis], value);
		}
	}
}

}  // namespace

bool read_model_shape(const mdl_header &header, long long model_size, const byte_reader &read,
    model_shape *shape, std::string *error)
{
	*shape = model_shape{};
	if (header.known == nullptr || model_size < 0) {
		*error = "it is no model that can be drawn";
		return false;
	}
	const bool rapo = header.known->header_size == MDL_HEADER_MOST;
	for (int axis = 0; axis < 3; axis++)
		if (!std::isfinite(header.scale[axis]) || !std::isfinite(header.origin[axis])) {
			*error = "its scale or origin is no number";
			return false;
		}
	const float *const scale = header.scale, *const origin = header.origin;
	const int32_t vertices = header.vertex_count, triangles = header.triangle_count,
		      frames = header.frame_count, skin_vertices = header.skin_vertex_count;
	if (vertices < 1 || triangles < 1 || frames < 1 || skin_vertices < 1) {
		*error = "it has no vertex, triangle or frame";
		return false;
	}
	if (uint64_t(frames) * uint64_t(triangles) * 3 > SHAPE_MOST_CORNERS) {
		*error = "it has more triangles and frames than the page draws";
		return false;
	}
	if (static_cast<uint64_t>(model_size) < header.known->header_size) {
		*error = "its header run past the end of the model";
		return false;
	}
	long long skins_end = 0;
	const skins_problem skins = walk_skins(
	    header, model_size, read, [](const placed_image &) { return true; }, &skins_end);
	if (skins != skins_problem::NONE) {
		*error = skins == skins_problem::BAD_SIZE || skins == skins_problem::NO_SKIN ?
		    "its skins have no size" :
		    skins == skins_problem::BAD_GROUP ? "a group of its skins has no image" :
		    skins == skins_problem::PAST_END  ? "its skins run past the end of the model" :
							"reading its skins failed";
		return false;
	}
	cursor c = { read, static_cast<uint64_t>(skins_end), static_cast<uint64_t>(model_size),
		error };

	// The skin vertices and the triangles, each read whole once the model
	// is known to hold them.
	if (uint64_t(skin_vertices) * 12 + uint64_t(triangles) * 16 > c.end - c.at) {
		*error = "its triangles run past the end of the model";
		return false;
	}
	std::vector<unsigned char> st(12 * uint64_t(skin_vertices)), tris(16 * uint64_t(triangles));
	if (!c.take(st.data(), st.size(), "its skin vertices") ||
	    !c.take(tris.data(), tris.size(), "its triangles"))
		return false;
	shape->vertices = vertices;
	shape->triangles = triangles;
	std::vector<int32_t> corners(3 * uint64_t(triangles));
	shape->texture.resize(2 * corners.size());
	for (int32_t t = 0; t < triangles; t++) {
		const unsigned char *tri = tris.data() + 16 * uint64_t(t);
		const bool front = little_endian_32(tri) != 0;
		for (int k = 0; k < 3; k++) {
			const int64_t vertex = rapo ?
			    little_endian_16(tri + 4 + 2 * k) :
			    static_cast<int32_t>(little_endian_32(tri + 4 + 4 * k));
			const int64_t skin_vertex = rapo ? little_endian_16(tri + 10 + 2 * k) :
							   vertex;
			if (vertex < 0 || vertex >= vertices || skin_vertex < 0 ||
			    skin_vertex >= skin_vertices) {
				*error = "a triangle names a vertex it does not have";
				return false;
			}
			const unsigned char *v = st.data() + 12 * uint64_t(skin_vertex);
			const bool seam = little_endian_32(v) != 0;
			float s = static_cast<float>(static_cast<int32_t>(little_endian_32(v + 4)));
			const float tt = static_cast<float>(
			    static_cast<int32_t>(little_endian_32(v + 8)));
			if (seam && !front)
				s += static_cast<float>(header.skin_width) / 2;
			const std::size_t corner = 3 * std::size_t(t) + std::size_t(k);
			corners[corner] = static_cast<int32_t>(vertex);
			shape->texture[2 * corner] = (s + 0.5f) /
			    static_cast<float>(header.skin_width);
			shape->texture[2 * corner + 1] = (tt + 0.5f) /
			    static_cast<float>(header.skin_height);
		}
	}

	// The frames, each read as it comes; a group's frames end at its
	// intervals.
	for (int axis = 0; axis < 3; axis++) {
		shape->low[axis] = INFINITY;
		shape->high[axis] = -INFINITY;
	}
	const uint64_t frame_size = FRAME_HEAD + PACKED * uint64_t(vertices);
	if (frame_size > c.end - c.at) {
		*error = "its frames run past the end of the model";
		return false;
	}
	std::vector<unsigned char> bytes(frame_size);
	float clock = 0;
	for (int32_t f = 0; f < frames; f++) {
		int32_t type, count = 1;
		if (!c.int32(&type, "its frames"))
			return false;
		std::vector<float> intervals;
		if (type != 0) {
			if (!c.int32(&count, "its frames"))
				return false;
			if (count < 1 || uint64_t(count) > (c.end - c.at) / (4 + frame_size)) {
				*error = count < 1 ? "a group of its frames has no frame" :
						     "its frames run past the end of the model";
				return false;
			}
			if (!c.skip(2 * PACKED, "its frames"))
				return false;
			std::vector<unsigned char> times(4 * uint64_t(count));
			if (!c.take(times.data(), times.size(), "its frames"))
				return false;
			for (int32_t i = 0; i < count; i++)
				intervals.push_back(
				    little_endian_float(times.data() + 4 * uint64_t(i)));
		}
		if (shape->frames.size() + uint64_t(count) > SHAPE_MOST_CORNERS / corners.size()) {
			*error = "it has more triangles and frames than the page draws";
			return false;
		}
		const float start = clock;
		for (int32_t i = 0; i < count; i++) {
			if (!c.take(bytes.data(), frame_size, "its frames"))
				return false;
			model_frame frame;
			place_corners(bytes.data(), corners, scale, origin, &frame, shape);
			// An interval that is no time after the one before counts as a
			// frame of its own length.
			const float interval = type != 0 ? intervals[std::size_t(i)] : 0;
			const float previous = shape->frames.empty() ? 0 :
								       shape->frames.back().ends;
			clock = type != 0 && std::isfinite(interval) &&
				start + interval > previous ?
			    start + interval :
			    clock + DEFAULT_INTERVAL;
			frame.ends = clock;
			shape->frames.push_back(std::move(frame));
		}
	}
	return true;
}

namespace {

// What a read that did not give what was asked means for the shape.
shape_problem shape_read_problem(long long n)
{
	return n == READ_FAILED ? shape_problem::READ_FAILED :
	    n == READ_CORRUPT   ? shape_problem::CORRUPT :
				  shape_problem::PAST_END;
}

// The model read forward, within its size, a large block at a time, so
// that a model of many small records costs few reads.
struct block_reader {
	static constexpr std::size_t BLOCK = 64 * 1024;
	const byte_reader &read;
	long long at, end;  // the offset of the next byte taken; the model's end
	// Two blocks, or the rest of the model where it is less: left unset,
	// as every byte taken is read into it first.
	std::size_t capacity = static_cast<std::size_t>(
	    std::clamp<long long>(end - at, 0, static_cast<long long>(2 * BLOCK)));
	std::unique_ptr<unsigned char[]> buffer{ new unsigned char[capacity] };
	std::size_t first = 0, last = 0;  // the bytes of `buffer` read, not yet taken
	const unsigned char *taken = nullptr;  // the bytes the last take gave

	// Takes the next `size` bytes (at most BLOCK) into `taken`, and into
	// `out` where it is given; NONE, or why not.
	shape_problem take(long long size, unsigned char *out = nullptr)
	{
		if (size < 0 || end - at < size)
			return shape_problem::PAST_END;
		const std::size_t wanted = static_cast<std::size_t>(size);
		if (last - first < wanted) {
			std::memmove(buffer.get(), buffer.get() + first, last - first);
			last -= first;
			first = 0;
			const long long ahead = at + static_cast<long long>(last);
			const std::size_t room = std::min<std::size_t>(capacity - last,
			    static_cast<std::size_t>(end - ahead));
			const long long n = read(buffer.get() + last, room, ahead);
			if (n >= 0)
				last += static_cast<std::size_t>(n);
			if (last < wanted)
				return shape_read_problem(n < 0 ? n : 0);
		}
		taken = buffer.get() + first;
		if (out != nullptr)
			std::copy_n(taken, wanted, out);
		first += wanted;
		at += size;
		return shape_problem::NONE;
	}
};

// The records of `count` of `size` bytes each, read a block at a time and
// given to `each`.
template <typename visitor>
shape_problem each_record(block_reader *r, int64_t count, long long size, visitor each)
{
	if (count < 0 || (r->end - r->at) / size < count)
		return shape_problem::PAST_END;
	const long long per_block = std::max<long long>(1,
	    static_cast<long long>(block_reader::BLOCK) / size);
	for (int64_t done = 0; done < count;) {
		const long long n = std::min<long long>(per_block, count - done);
		if (const shape_problem p = r->take(n * size); p != shape_problem::NONE)
			return p;
		for (long long i = 0; i < n; i++)
			each(r->taken + i * size);
		done += n;
	}
	return shape_problem::NONE;
}

// A simple frame (its bounds, name and packed vertices), counted.
shape_problem count_frame(block_reader *r, int32_t vertices, shape_census *census)
{
	unsigned char head[FRAME_HEAD];
	if (const shape_problem p = r->take(FRAME_HEAD, head); p != shape_problem::NONE)
		return p;
	census->poses++;
	if (std::memchr(head + 2 * PACKED, 0, 16) == nullptr)
		census->unterminated_names++;
	bool loose = false;
	const shape_problem p = each_record(r, vertices, PACKED, [&](const unsigned char *v) {
		for (int axis = 0; axis < 3; axis++)
			loose = loose || v[axis] < head[axis] || v[axis] > head[PACKED + axis];
		census->bad_normals += v[3] >= NORMAL_COUNT;
	});
	census->loose_bounds += loose;
	return p;
}

}  // namespace

shape_problem census_of_shape(const mdl_header &header, long long model_size,
    const byte_reader &read, long long skins_end, shape_census *census)
{
	*census = shape_census{};
	if (header.known == nullptr)
		return shape_problem::PAST_END;
	const bool rapo = header.known->header_size == MDL_HEADER_MOST;
	block_reader r = { .read = read, .at = skins_end, .end = model_size };
	shape_problem p = each_record(&r, header.skin_vertex_count, 12,
	    [&](const unsigned char *v) {
		    const uint32_t seam = little_endian_32(v);
		    census->odd_seams += seam != 0 && seam != 0x20;
	    });
	if (p == shape_problem::NONE)
		p = each_record(&r, header.triangle_count, 16, [&](const unsigned char *t) {
			for (int k = 0; k < 3; k++) {
				const int64_t vertex = rapo ?
				    little_endian_16(t + 4 + 2 * k) :
				    static_cast<int32_t>(little_endian_32(t + 4 + 4 * k));
				const int64_t skin_vertex = rapo ?
				    little_endian_16(t + 10 + 2 * k) :
				    vertex;
				census->bad_corners += vertex < 0 ||
				    vertex >= header.vertex_count || skin_vertex < 0 ||
				    skin_vertex >= header.skin_vertex_count;
			}
		});
	for (int32_t f = 0; p == shape_problem::NONE && f < header.frame_count; f++) {
		unsigned char type[4];
		if ((p = r.take(4, type)) != shape_problem::NONE)
			break;
		if (little_endian_32(type) == 0) {
			p = count_frame(&r, header.vertex_count, census);
			continue;
		}
		// A group: its count, its bounds, its intervals, then its frames.
		unsigned char count_bytes[4];
		if ((p = r.take(4, count_bytes)) != shape_problem::NONE ||
		    (p = r.take(2 * PACKED)) != shape_problem::NONE)
			break;
		const int32_t count = static_cast<int32_t>(little_endian_32(count_bytes));
		census->frame_groups++;
		census->empty_frame_groups += count <= 0;
		if (count < 0) {
			p = shape_problem::PAST_END;
			break;
		}
		p = each_record(&r, count, 4, [&](const unsigned char *interval) {
			if (little_endian_float(interval) <= 0) {
				census->intervals_not_positive++;
				census->multi_frame_intervals_not_positive += count > 1;
			}
		});
		for (int32_t i = 0; p == shape_problem::NONE && i < count; i++)
			p = count_frame(&r, header.vertex_count, census);
	}
	return p;
}

const char *shape_problem_text(shape_problem problem)
{
	switch (problem) {
	case shape_problem::PAST_END:
		return "the model ends before they do";
	case shape_problem::READ_FAILED:
		return "reading them failed";
	case shape_problem::CORRUPT:
		return "their deflated data is corrupt or ends early";
	case shape_problem::NONE:
		break;
	}
	return "";
}
