// The flag byte selects the effect the game draws with a moving model. Zero
// and each single bit are the values this program writes.
#include "flag_value.h"

#include "../front/tevrin.h"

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

int is_valid_flag(int16_t flag)
{
	static const int16_t VALID_FLAGS[] = { 0, 1, 2, 4, 8, 16, 32, 64, 128 };

	for (int16_t valid : VALID_FLAGS)
		if (flag == valid)
			return 1;
	say("\nNot a Valid Flag Value\n");
	show_flag_values();
	return 0;
}

void show_flag_values()
{
	say("\nValid Flag Values:\n\n");
	say("   Effect:   0   = Set to NO effects\n");
	say("   Effect:   1   = Missile Smoke Trail/with yellow lead\n");
	say("   Effect:   2   = Grenade Smoke Trail\n");
	say("   Effect:   4   = Thick Red Blood Trail\n");
	say("   Effect:   8   = Rotate Model (eg. backpacks)\n");
	say("   Effect:   16  = Single Green Spike Trail\n");
	say("   Effect:   32  = Thin Red Blood Trail\n");
	say("   Effect:   64  = Single Red/Yellow Spike Trail\n");
	say("   Effect:   128 = Single Pink Spike Tail\n");
}
