#include "format/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
