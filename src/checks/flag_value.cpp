// The flag byte selects the effect the game draws with a moving model. Zero
// and each single bit are the values this program writes.
#include "checks/flag_value.h"

#include "base/print.h"

// The values rewrite mode writes, with the effect each selects, in the
// order of the printed table.
static const flag_value FLAG_VALUES[] = {
	{ 0, "Set to NO effects" },
	{ 1, "Missile Smoke Trail/with yellow lead" },
	{ 2, "Grenade Smoke Trail" },
	{ 4, "Thick Red Blood Trail" },
	{ 8, "Rotate Model (eg. backpacks)" },
	{ 16, "Single Green Spike Trail" },
	{ 32, "Thin Red Blood Trail" },
	{ 64, "Single Red/Yellow Spike Trail" },
	{ 128, "Single Pink Spike Tail" },
};

std::span<const flag_value> flag_values()
{
	return FLAG_VALUES;
}

int16_t parse_flag_value(const char *text)
{
	uint32_t number = 0;
	bool negative = false;

	while (*text == ' ' || *text == '\t')
		text++;
	if (*text == '-' || *text == '+')
		negative = *text++ == '-';
	// The accumulator wraps modulo 2^32, which keeps the low 16 bits exact.
	for (; *text >= '0' && *text <= '9'; text++)
		number = number * 10 + static_cast<uint32_t>(*text - '0');
	if (negative)
		number = 0u - number;
	return static_cast<int16_t>(static_cast<uint16_t>(number));
}

bool check_flag_value(int16_t flag)
{
	for (const auto &valid : FLAG_VALUES)
		if (flag == valid.value)
			return true;
	say("\nNot a Valid Flag Value\n");
	show_flag_values();
	return false;
}

void show_flag_values()
{
	say("\nValid Flag Values:\n\n");
	for (const auto &valid : FLAG_VALUES)
		say("   Effect:   %-3d = %s\n", valid.value, valid.effect);
}
