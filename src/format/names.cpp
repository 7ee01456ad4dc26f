#include "format/names.h"

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (std::size_t i = 0; i < a.size(); i++)
		if (lower_ascii(a[i]) != lower_ascii(b[i]))
			return false;
	return true;
}

bool ends_with_ignoring_case(std::string_view name, std::string_view ending)
{
	return name.size() >= ending.size() &&
	    equal_ignoring_case(name.substr(name.size() - ending.size()), ending);
}
