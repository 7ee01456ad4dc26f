// The shape of a Quake model, as the engines draw it: after the header and
// the skins (format/skins.h) come the skin vertices, the triangles and the
// frames, all little-endian.
//
// - The skin vertices: one for each vertex (for RAPO, Hexen II's mission
//   pack, num_st_verts of them, the header's field after `size`), each
//   three int32: on_seam, s and t, in texels of the skin.
// - The triangles: an int32 faces_front, then three int32 vertex numbers
//   (IDPO, MD16); for RAPO three uint16 vertex numbers and three uint16
//   skin-vertex numbers: 16 bytes each either way.
// - The frames: each an int32 type; type 0, a simple frame: its bounds (two
//   packed vertices), a name of 16 bytes and a packed vertex for each
//   vertex; any other type, a group: an int32 count, the group's bounds,
//   `count` float32 intervals (the time from the group's start at which each
//   frame ends), then `count` simple frames without their type.
// - A packed vertex: three bytes, each scaled by the header's scale and
//   moved by its origin (at 8 and 20), and the number of its normal.
//
// A skin vertex on the seam is drawn half a skin further right where its
// triangle faces back. An MD16 model (QuakeForge's) has 16-bit vertices
// after all this, which are not read: its 8-bit ones are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/mdl_header.h"
#include "format/reader.h"

// A frame as it is drawn: a position for each corner of each triangle, in
// the order of the triangles, and when it ends, in seconds from the start
// of the animation.
struct model_frame {
	std::vector<float> positions;  // x, y, z of 3 * triangles corners
	float ends;
};

// What is drawn of a model: its triangles' corners' texture coordinates
// (s, t from 0 to 1) and its frames, and the bounds of every frame.
struct model_shape {
	int32_t vertices = 0, triangles = 0;
	std::vector<float> texture;  // s, t of 3 * triangles corners
	std::vector<model_frame> frames;
	float low[3] = {}, high[3] = {};
};

// The most a shape may hold, so that a damaged count cannot make it
// unbounded: corners of all frames together.
inline constexpr uint64_t SHAPE_MOST_CORNERS = 8ull << 20;

// Reads the shape of the model whose `header` was read, of `model_size`
// bytes, which `read` reads at offsets from its start: every count, offset
// and size checked against the model's bytes in 64 bits. False, with why in
// `error`, as a note of the page says it.
bool read_model_shape(const mdl_header &header, long long model_size, const byte_reader &read,
    model_shape *shape, std::string *error);

// What the engines' checks at load look at in a model's shape, read in one
// pass after its skins (from `skins_end`), in memory of a block whatever
// its counts: the skin vertices whose onseam is other than 0 and 0x20, the
// triangles' corners that name a vertex or a skin vertex the model does
// not have, the poses (the simple frames and every frame of each group),
// the frame groups with no frame and the intervals of groups that are no
// time after the start (in a group of more than one frame, apart), the
// frame names that fill their 16 bytes without a NUL, the frames whose
// bounds do not hold their vertices, and the vertices whose normal is none
// of the 162.
struct shape_census {
	uint64_t odd_seams = 0, bad_corners = 0;
	uint64_t poses = 0, frame_groups = 0, empty_frame_groups = 0;
	uint64_t intervals_not_positive = 0, multi_frame_intervals_not_positive = 0;
	uint64_t unterminated_names = 0, loose_bounds = 0, bad_normals = 0;
};

// The normals the engines know: an index into a table of 162.
inline constexpr int NORMAL_COUNT = 162;

// Why a shape could not be counted: none; counts or sizes that run past
// the end of the model (or that cannot be); a read that failed (errno
// says why); data that cannot be inflated.
enum class shape_problem { NONE, PAST_END, READ_FAILED, CORRUPT };

// Counts what shape_census says of the model whose `header` was read, of
// `model_size` bytes, which `read` reads at offsets from its start.
shape_problem census_of_shape(const mdl_header &header, long long model_size,
    const byte_reader &read, long long skins_end, shape_census *census);

// What a problem is, as a note says it.
const char *shape_problem_text(shape_problem problem);
