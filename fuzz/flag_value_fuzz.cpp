// The flag conversion against an independent model of it: the decimal
// number of the leading digits, modulo 2^16, negated after a minus sign,
// read as a signed 16-bit value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checks/flag_value.h"

static int model_of_parse(const std::string &text)
{
	size_t i = 0;
	while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
		i++;
	bool negative = false;
	if (i < text.size() && (text[i] == '+' || text[i] == '-'))
		negative = text[i++] == '-';
	long value = 0;  // kept below 2^16 at every step
	for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
		value = (value * 10 + (text[i] - '0')) % 65536;
	if (negative)
		value = (65536 - value) % 65536;
	return value >= 32768 ? static_cast<int>(value - 65536) : static_cast<int>(value);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The argument is a C string: it ends at the first zero byte.
	std::string text(reinterpret_cast<const char *>(data), size);
	text = text.substr(0, text.find('\0'));
	if (parse_flag_value(text.c_str()) != model_of_parse(text))
		abort();
	return 0;
}
