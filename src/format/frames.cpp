#include "format/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "format/byte_order.h"
#include "format/skins.h"
#include "format/table.h"

namespace {

// The records of a shape: a skin vertex (on_seam, s, t), a triangle
// (faces_front, then its corners), a packed vertex, and the bounds and
// name that start a simple frame.
constexpr long long SKIN_VERTEX = 12, TRIANGLE = 16, PACKED = 4, FRAME_HEAD = 2 * PACKED + 16;
// Where a triangle's corners lie in its record: three int32 vertex
// numbers; or, for short corners, three uint16 vertex numbers, then three
// uint16 skin-vertex numbers.
constexpr std::size_t CORNERS_AT = 4, SHORT_SKIN_CORNERS_AT = 10;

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

// The parts of a shape, in the order the model holds them.
enum class shape_part { SKIN_VERTICES, TRIANGLES, FRAMES };

// Where a walk of a shape ended: the problem that stopped it and the part
// it was reading, or its visitor, which stopped it (`stopped`).
struct walk_end {
	shape_problem problem = shape_problem::NONE;
	shape_part part = shape_part::SKIN_VERTICES;
	bool stopped = false;
};

// The records of `count` of `size` bytes each, read a block at a time and
// given to `each` in runs (their first, their count), a run a block;
// `each` may stop them by giving false (`*stopped`).
template <typename visitor>
shape_problem each_run(block_reader *r, int64_t count, long long size, bool *stopped, visitor each)
{
	if (count < 0 || (r->end - r->at) / size < count)
		return shape_problem::PAST_END;
	const long long per_block = std::max<long long>(1,
	    static_cast<long long>(block_reader::BLOCK) / size);
	for (int64_t done = 0; done < count;) {
		const long long n = std::min<long long>(per_block, count - done);
		if (const shape_problem p = r->take(n * size); p != shape_problem::NONE)
			return p;
		if (!each(r->taken, n)) {
			*stopped = true;
			return shape_problem::NONE;
		}
		done += n;
	}
	return shape_problem::NONE;
}

// The same records given to `each` one by one.
template <typename visitor>
shape_problem each_record(block_reader *r, int64_t count, long long size, bool *stopped,
    visitor each)
{
	return each_run(r, count, size, stopped, [&](const unsigned char *records, long long n) {
		for (long long i = 0; i < n; i++)
			if (!each(records + i * size))
				return false;
		return true;
	});
}

// A triangle's corners: whether it faces front, and each corner's vertex
// and skin vertex.
struct shape_triangle {
	bool front;
	int64_t vertex[3], skin_vertex[3];
};

// Walks the shape of the model `header`, of `model_size` bytes, which
// `read` reads, from `skins_end`, once, in memory of a block whatever its
// counts, giving `v` each record as it comes: skin_vertex(record),
// triangle(corners), for a frame group group(count, the bytes after its
// count) once its bounds are read and interval(value, count) for each of
// its intervals, then for each simple frame frame(head), vertices(packed,
// count) for each run of its packed vertices and frame_end(). Each gives
// false to stop the walk.
template <typename visitor>
walk_end walk_shape(const mdl_header &header, long long model_size, const byte_reader &read,
    long long skins_end, visitor *v)
{
	const bool short_corners = header.known->short_corners;
	block_reader r = { .read = read, .at = skins_end, .end = model_size };
	walk_end end;
	end.problem = each_record(&r, header.skin_vertex_count, SKIN_VERTEX, &end.stopped,
	    [&](const unsigned char *record) { return v->skin_vertex(record); });
	if (end.problem != shape_problem::NONE || end.stopped)
		return end;
	end.part = shape_part::TRIANGLES;
	end.problem = each_record(&r, header.triangle_count, TRIANGLE, &end.stopped,
	    [&](const unsigned char *record) {
		    shape_triangle t;
		    t.front = little_endian_32(record) != 0;
		    for (int k = 0; k < 3; k++) {
			    t.vertex[k] = short_corners ?
				little_endian_16(record + CORNERS_AT + 2 * k) :
				static_cast<int32_t>(little_endian_32(record + CORNERS_AT + 4 * k));
			    t.skin_vertex[k] = short_corners ?
				little_endian_16(record + SHORT_SKIN_CORNERS_AT + 2 * k) :
				t.vertex[k];
		    }
		    return v->triangle(t);
	    });
	if (end.problem != shape_problem::NONE || end.stopped)
		return end;
	end.part = shape_part::FRAMES;
	// A simple frame: its bounds and name, then its packed vertices.
	const auto frame = [&] {
		unsigned char head[FRAME_HEAD];
		if ((end.problem = r.take(FRAME_HEAD, head)) != shape_problem::NONE)
			return false;
		if (!v->frame(head))
			return !(end.stopped = true);
		end.problem = each_run(&r, header.vertex_count, PACKED, &end.stopped,
		    [&](const unsigned char *packed, long long n) {
			    return v->vertices(packed, n);
		    });
		if (end.problem == shape_problem::NONE && !end.stopped && !v->frame_end())
			end.stopped = true;
		return end.problem == shape_problem::NONE && !end.stopped;
	};
	for (int32_t f = 0; f < header.frame_count; f++) {
		unsigned char type[4];
		if ((end.problem = r.take(4, type)) != shape_problem::NONE)
			return end;
		if (little_endian_32(type) == 0) {
			if (!frame())
				return end;
			continue;
		}
		// A group: its count, its bounds, its intervals, then its frames.
		unsigned char count_bytes[4];
		if ((end.problem = r.take(4, count_bytes)) != shape_problem::NONE)
			return end;
		const int32_t count = static_cast<int32_t>(little_endian_32(count_bytes));
		if ((end.problem = r.take(2 * PACKED)) != shape_problem::NONE)
			return end;
		if (!v->group(count, r.end - r.at + 2 * PACKED)) {
			end.stopped = true;
			return end;
		}
		if (count < 0) {
			end.problem = shape_problem::PAST_END;
			return end;
		}
		end.problem = each_record(&r, count, 4, &end.stopped,
		    [&](const unsigned char *interval) {
			    return v->interval(little_endian_float(interval), count);
		    });
		if (end.problem != shape_problem::NONE || end.stopped)
			return end;
		for (int32_t i = 0; i < count; i++)
			if (!frame())
				return end;
	}
	return end;
}

// What a shape reader makes of the records of a walk: the triangles'
// corners and texture coordinates, and each frame's corners' positions.
struct shape_reading {
	const mdl_header &header;
	model_shape *shape;
	std::string *error;
	std::vector<unsigned char> skin_vertices{};  // every record, for the corners
	std::vector<int32_t> corners{};  // each corner's vertex, in the order of the triangles
	std::vector<unsigned char> packed{};  // the frame being read
	std::vector<float> intervals{};  // of the group being read, and its frames read
	std::size_t in_group = 0;
	float clock = 0, start = 0;

	bool skin_vertex(const unsigned char *record)
	{
		skin_vertices.insert(skin_vertices.end(), record, record + SKIN_VERTEX);
		return true;
	}

	bool triangle(const shape_triangle &t)
	{
		const int32_t vertices = header.vertex_count;
		const int32_t skin_vertex_count = header.skin_vertex_count;
		for (int k = 0; k < 3; k++) {
			if (t.vertex[k] < 0 || t.vertex[k] >= vertices || t.skin_vertex[k] < 0 ||
			    t.skin_vertex[k] >= skin_vertex_count) {
				*error = "a triangle names a vertex it does not have";
				return false;
			}
			const unsigned char *v = skin_vertices.data() +
			    SKIN_VERTEX * static_cast<uint64_t>(t.skin_vertex[k]);
			const bool seam = little_endian_32(v) != 0;
			float s = static_cast<float>(static_cast<int32_t>(little_endian_32(v + 4)));
			const float tt = static_cast<float>(
			    static_cast<int32_t>(little_endian_32(v + 8)));
			if (seam && !t.front)
				s += static_cast<float>(header.skin_width) / 2;
			corners.push_back(static_cast<int32_t>(t.vertex[k]));
			shape->texture.push_back(
			    (s + 0.5f) / static_cast<float>(header.skin_width));
			shape->texture.push_back(
			    (tt + 0.5f) / static_cast<float>(header.skin_height));
		}
		return true;
	}

	// Whether `count` more frames may be drawn.
	bool room_for(uint64_t count)
	{
		if (shape->frames.size() + count <= SHAPE_MOST_CORNERS / corners.size())
			return true;
		*error = "it has more triangles and frames than the page draws";
		return false;
	}

	bool group(int32_t count, long long after_count)
	{
		const uint64_t frame_size = static_cast<uint64_t>(FRAME_HEAD) +
		    PACKED * static_cast<uint64_t>(header.vertex_count);
		if (count < 1 ||
		    static_cast<uint64_t>(count) >
			static_cast<uint64_t>(after_count) / (4 + frame_size)) {
			*error = count < 1 ? "a group of its frames has no frame" :
					     "its frames run past the end of the model";
			return false;
		}
		intervals.clear();
		in_group = 0;
		start = clock;
		return room_for(static_cast<uint64_t>(count));
	}

	bool interval(float value, int32_t)
	{
		intervals.push_back(value);
		return true;
	}

	bool frame(const unsigned char *head)
	{
		packed.assign(head, head + FRAME_HEAD);
		return !intervals.empty() || room_for(1);
	}

	bool vertices(const unsigned char *run, long long count)
	{
		packed.insert(packed.end(), run, run + PACKED * count);
		return true;
	}

	bool frame_end()
	{
		model_frame frame;
		frame.positions.resize(corners.size() * 3);
		for (std::size_t i = 0; i < corners.size(); i++) {
			const unsigned char *v = packed.data() + FRAME_HEAD +
			    PACKED * static_cast<uint64_t>(corners[i]);
			for (int axis = 0; axis < 3; axis++) {
				const float value = header.scale[axis] * v[axis] +
				    header.origin[axis];
				frame.positions[3 * i + axis] = value;
				shape->low[axis] = std::min(shape->low[axis], value);
				shape->high[axis] = std::max(shape->high[axis], value);
			}
		}
		// A group's frames end at its intervals; an interval that is no
		// time after the one before counts as a frame of its own length.
		const bool grouped = in_group < intervals.size();
		const float interval = grouped ? intervals[in_group] : 0;
		const float previous = shape->frames.empty() ? 0 : shape->frames.back().ends;
		clock = grouped && std::isfinite(interval) && start + interval > previous ?
		    start + interval :
		    clock + DEFAULT_INTERVAL;
		frame.ends = clock;
		shape->frames.push_back(std::move(frame));
		if (grouped && ++in_group == intervals.size())
			intervals.clear();
		return true;
	}
};

}  // namespace

bool read_model_shape(const mdl_header &header, long long model_size, const byte_reader &read,
    model_shape *shape, std::string *error)
{
	*shape = model_shape{};
	if (header.known == nullptr || model_size < 0) {
		*error = "it is no model that can be drawn";
		return false;
	}
	for (int axis = 0; axis < 3; axis++)
		if (!std::isfinite(header.scale[axis]) || !std::isfinite(header.origin[axis])) {
			*error = "its scale or origin is no number";
			return false;
		}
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
	// The skin vertices and the triangles, then at least a frame, known to
	// fit before any is read.
	const uint64_t left = static_cast<uint64_t>(model_size - skins_end);
	const uint64_t tables = uint64_t(skin_vertices) * SKIN_VERTEX +
	    uint64_t(triangles) * TRIANGLE;
	if (tables > left || FRAME_HEAD + PACKED * uint64_t(vertices) > left - tables) {
		*error = tables > left ? "its triangles run past the end of the model" :
					 "its frames run past the end of the model";
		return false;
	}
	shape->vertices = vertices;
	shape->triangles = triangles;
	for (int axis = 0; axis < 3; axis++) {
		shape->low[axis] = INFINITY;
		shape->high[axis] = -INFINITY;
	}
	shape_reading reading = { .header = header, .shape = shape, .error = error };
	reading.skin_vertices.reserve(SKIN_VERTEX * uint64_t(skin_vertices));
	reading.corners.reserve(3 * uint64_t(triangles));
	shape->texture.reserve(6 * uint64_t(triangles));
	const walk_end end = walk_shape(header, model_size, read, skins_end, &reading);
	if (end.stopped)
		return false;
	if (end.problem == shape_problem::NONE)
		return true;
	const char *part = end.part == shape_part::SKIN_VERTICES ? "its skin vertices" :
	    end.part == shape_part::TRIANGLES                    ? "its triangles" :
								   "its frames";
	*error = end.problem == shape_problem::PAST_END ?
	    std::string(part) + " run past the end of the model" :
	    std::string("reading ") + part + " failed";
	return false;
}

namespace {

// What the census counts of the records of a walk.
struct shape_counting {
	const mdl_header &header;
	shape_census *census;
	const unsigned char *head = nullptr;  // of the frame being counted
	unsigned char bounds[FRAME_HEAD] = {};
	bool loose = false;

	bool skin_vertex(const unsigned char *record)
	{
		const uint32_t seam = little_endian_32(record);
		census->odd_seams += seam != 0 && seam != 0x20;
		return true;
	}

	bool triangle(const shape_triangle &t)
	{
		for (int k = 0; k < 3; k++)
			census->bad_corners += t.vertex[k] < 0 ||
			    t.vertex[k] >= header.vertex_count || t.skin_vertex[k] < 0 ||
			    t.skin_vertex[k] >= header.skin_vertex_count;
		return true;
	}

	bool group(int32_t count, long long)
	{
		census->frame_groups++;
		census->empty_frame_groups += count <= 0;
		return true;
	}

	bool interval(float value, int32_t count)
	{
		if (value <= 0) {
			census->intervals_not_positive++;
			census->multi_frame_intervals_not_positive += count > 1;
		}
		return true;
	}

	bool frame(const unsigned char *frame_head)
	{
		std::copy_n(frame_head, FRAME_HEAD, bounds);
		census->poses++;
		if (std::memchr(bounds + 2 * PACKED, 0, 16) == nullptr)
			census->unterminated_names++;
		loose = false;
		return true;
	}

	bool vertices(const unsigned char *run, long long count)
	{
		// The least and the most of each axis over the run, then one
		// comparison with the bounds: a loop of minima and maxima without a
		// branch, rather than a comparison of each vertex.
		unsigned char least[3] = { 255, 255, 255 }, most[3] = { 0, 0, 0 };
		uint64_t bad = 0;
		for (const unsigned char *v = run; v < run + PACKED * count; v += PACKED) {
			for (int axis = 0; axis < 3; axis++) {
				least[axis] = std::min(least[axis], v[axis]);
				most[axis] = std::max(most[axis], v[axis]);
			}
			bad += v[3] >= NORMAL_COUNT;
		}
		// (For no vertex, the least is 255 and the most 0: within any bounds.)
		for (int axis = 0; axis < 3; axis++)
			loose = loose || least[axis] < bounds[axis] ||
			    most[axis] > bounds[PACKED + axis];
		census->bad_normals += bad;
		return true;
	}

	bool frame_end()
	{
		census->loose_bounds += loose;
		return true;
	}
};

}  // namespace

shape_problem census_of_shape(const mdl_header &header, long long model_size,
    const byte_reader &read, long long skins_end, shape_census *census)
{
	*census = shape_census{};
	if (header.known == nullptr)
		return shape_problem::PAST_END;
	shape_counting counting = { .header = header, .census = census };
	return walk_shape(header, model_size, read, skins_end, &counting).problem;
}

// Each problem, as a note says it.
static const struct shape_text {
	shape_problem problem;
	const char *text;
} SHAPE_TEXTS[] = {
	{ shape_problem::NONE, "" },
	{ shape_problem::PAST_END, "the model ends before they do" },
	{ shape_problem::READ_FAILED, "reading them failed" },
	{ shape_problem::CORRUPT, "their deflated data is corrupt or ends early" },
};

const char *shape_problem_text(shape_problem problem)
{
	return row_of(SHAPE_TEXTS, &shape_text::problem, problem)->text;
}
