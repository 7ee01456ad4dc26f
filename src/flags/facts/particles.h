// How the trails look: the particles Quake draws behind a model in motion
// for each trail bit, which the page's view draws as Quake does.
#pragma once

#include <string_view>

// One trail's particles: one every `every` steps of the model's path,
// each living `life` seconds, sinking (`falls`) or not; coloured by
// palette indices: a run of the fire ramp (FIRE_RAMP) that each particle
// goes down as it ages, starting between `ramp_from` and `ramp_to`; or one
// of `indices`, each picked at random, or taken in turn (`alternate`).
struct trail_look {
	const char *name;  // the effect's, as effects.h names it
	int every;
	float life;
	bool falls, alternate;
	int ramp_from, ramp_to;  // -1 for a trail of `indices`
	int indices[4];
	int index_count;
	const char *source;
};

// The fire ramp a rocket's and a grenade's smoke fade along, by palette
// index, and how long a particle stays at each step of it.
inline constexpr int FIRE_RAMP[] = { 0x6d, 0x6b, 6, 5, 4, 3 };
inline constexpr float FIRE_RAMP_STEP = 0.1f;

// The look of the trail named `name`, or nullptr for no such trail.
const trail_look *trail_look_of(std::string_view name);
