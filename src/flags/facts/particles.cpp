#include "flags/facts/particles.h"

namespace {

// Quake's R_RocketTrail (r_part.c) picks each trail's colours: the types
// 0 and 1 (rocket and grenade) a step of ramp3 from rand()&3 (and 2 more
// for the grenade); 2 and 4 (gib, zomgib, the latter every third) 67 +
// (rand()&3); 3 and 5 (tracer, tracer2) 52 or 230, 8 more every other;
// 6 (tracer3) 9 * 16 + 8 + (rand()&3). The lives are its die times.
// Each row: the trail, one particle every `every` steps, its life, whether
// it falls and alternates, its ramp's start (or -1), its indices, and its
// source.
const trail_look LOOKS[] = {
	{ "rocket", 1, 0.6f, false, false, 0, 3, {}, 0, "Quake r_part.c R_RocketTrail, type 0" },
	{ "grenade", 1, 0.6f, false, false, 2, 5, {}, 0, "Quake r_part.c R_RocketTrail, type 1" },
	{ "gib", 1, 0.6f, true, false, -1, -1, { 67, 68, 69, 70 }, 4,
	    "Quake r_part.c R_RocketTrail, type 2" },
	{ "zomgib", 3, 0.6f, true, false, -1, -1, { 67, 68, 69, 70 }, 4,
	    "Quake r_part.c R_RocketTrail, type 4" },
	{ "tracer", 1, 0.5f, false, true, -1, -1, { 52, 60 }, 2,
	    "Quake r_part.c R_RocketTrail, type 3" },
	{ "tracer2", 1, 0.5f, false, true, -1, -1, { 230, 238 }, 2,
	    "Quake r_part.c R_RocketTrail, type 5" },
	{ "tracer3", 1, 0.5f, false, false, -1, -1, { 152, 153, 154, 155 }, 4,
	    "Quake r_part.c R_RocketTrail, type 6" },
};

}  // namespace

const trail_look *trail_look_of(std::string_view name)
{
	for (const trail_look &look : LOOKS)
		if (name == look.name)
			return &look;
	return nullptr;
}
