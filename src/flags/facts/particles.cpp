#include "flags/facts/particles.h"

namespace {

// Quake's R_RocketTrail (r_part.c) picks each trail's colours: the types
// 0 and 1 (rocket and grenade) a step of ramp3 from rand()&3 (and 2 more
// for the grenade); 2 and 4 (gib, zomgib, the latter every third) 67 +
// (rand()&3); 3 and 5 (tracer, tracer2) 52 or 230, 8 more every other;
// 6 (tracer3) 9 * 16 + 8 + (rand()&3). The lives are its die times.
const trail_look LOOKS[] = {
	{ .name = "rocket",
	    .every = 1,
	    .life = 0.6f,
	    .falls = false,
	    .alternate = false,
	    .ramp_from = 0,
	    .ramp_to = 3,
	    .indices = {},
	    .index_count = 0,
	    .source = "Quake r_part.c R_RocketTrail, type 0" },
	{ .name = "grenade",
	    .every = 1,
	    .life = 0.6f,
	    .falls = false,
	    .alternate = false,
	    .ramp_from = 2,
	    .ramp_to = 5,
	    .indices = {},
	    .index_count = 0,
	    .source = "Quake r_part.c R_RocketTrail, type 1" },
	{ .name = "gib",
	    .every = 1,
	    .life = 0.6f,
	    .falls = true,
	    .alternate = false,
	    .ramp_from = -1,
	    .ramp_to = -1,
	    .indices = { 67, 68, 69, 70 },
	    .index_count = 4,
	    .source = "Quake r_part.c R_RocketTrail, type 2" },
	{ .name = "zomgib",
	    .every = 3,
	    .life = 0.6f,
	    .falls = true,
	    .alternate = false,
	    .ramp_from = -1,
	    .ramp_to = -1,
	    .indices = { 67, 68, 69, 70 },
	    .index_count = 4,
	    .source = "Quake r_part.c R_RocketTrail, type 4" },
	{ .name = "tracer",
	    .every = 1,
	    .life = 0.5f,
	    .falls = false,
	    .alternate = true,
	    .ramp_from = -1,
	    .ramp_to = -1,
	    .indices = { 52, 60 },
	    .index_count = 2,
	    .source = "Quake r_part.c R_RocketTrail, type 3" },
	{ .name = "tracer2",
	    .every = 1,
	    .life = 0.5f,
	    .falls = false,
	    .alternate = true,
	    .ramp_from = -1,
	    .ramp_to = -1,
	    .indices = { 230, 238 },
	    .index_count = 2,
	    .source = "Quake r_part.c R_RocketTrail, type 5" },
	{ .name = "tracer3",
	    .every = 1,
	    .life = 0.5f,
	    .falls = false,
	    .alternate = false,
	    .ramp_from = -1,
	    .ramp_to = -1,
	    .indices = { 152, 153, 154, 155 },
	    .index_count = 4,
	    .source = "Quake r_part.c R_RocketTrail, type 6" },
};

}  // namespace

const trail_look *trail_look_of(std::string_view name)
{
	for (const trail_look &look : LOOKS)
		if (name == look.name)
			return &look;
	return nullptr;
}
