// The model name rules and the upper-casing, checked for their properties
// on any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks/model_name.h"

static bool is_model_name(const std::string &name)
{
	if (name.size() > 12 || name.size() < 4)
		return false;
	const std::string suffix = name.substr(name.size() - 4);
	// Setting bit 5 folds exactly the two cases of an ASCII letter.
	return suffix[0] == '.' && (suffix[1] | 0x20) == 'm' && (suffix[2] | 0x20) == 'd' &&
	    (suffix[3] | 0x20) == 'l';
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// The refusal messages are not what is checked here.
	if (!freopen("/dev/null", "w", stdout))
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string typed(reinterpret_cast<const char *>(data), size);
	typed = typed.substr(0, typed.find('\0'));

	if (check_model_name(typed.c_str()) != is_model_name(typed))
		abort();

	std::string name = typed;
	upcase_name(name.data());
	if (name.size() != typed.size() || name.c_str()[name.size()] != '\0')
		abort();
	for (size_t i = 0; i < typed.size(); i++) {
		char c = typed[i];
		char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
		if (name[i] != expected)
			abort();
	}
	// An accepted name stays accepted once upper-cased.
	if (is_model_name(typed) && !check_model_name(name.c_str()))
		abort();
	return 0;
}
