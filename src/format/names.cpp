/*
 * Compares file names as bytes and sorts them by ending or by reserved device name.
 * equal_ignoring_case is the base: the ending test runs it on the tail of a name, the device test
 * on a path cut down to its bare name, and the model and game file tests try a table of endings
 * through it.
 */
#include "format/names.h"

#include <initializer_list>

// The views below are cut without substr, which may throw: tevrin, which
// uses them, carries no exceptions.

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
	// The sizes are compared first because the unsigned subtraction below would wrap for a name
	// shorter than its ending.
	return name.size() >= ending.size() &&
	    equal_ignoring_case(std::string_view(name.data() + name.size() - ending.size(),
				    ending.size()),
		ending);
}

bool is_windows_device_name(std::string_view path)
{
	const std::size_t folder_end = path.find_last_of("\\/:");
	std::string_view name = path;
	if (folder_end != std::string_view::npos)
		name.remove_prefix(folder_end + 1);
	// "aux .tar.mdl" is cut here to "aux " and by the loop below to "aux".
	const std::size_t dot = name.find('.');
	if (dot != std::string_view::npos)
		name.remove_suffix(name.size() - dot);
	while (!name.empty() && name.back() == ' ')
		name.remove_suffix(1);
	for (const char *device : { "con", "prn", "aux", "nul" })
		if (equal_ignoring_case(name, device))
			return true;
	// COM1 to COM9 and LPT1 to LPT9, and with the superscript digits 1, 2
	// and 3.
	if (name.size() < 4)
		return false;
	const std::string_view kind(name.data(), 3), number(name.data() + 3, name.size() - 3);
	if (!equal_ignoring_case(kind, "com") && !equal_ignoring_case(kind, "lpt"))
		return false;
	return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') ||
	    number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool is_game_file_name(std::string_view name)
{
	for (const char *ending : GAME_FILE_ENDINGS)
		if (ends_with_ignoring_case(name, ending))
			return true;
	return false;
}

// Compares exact bytes, so `ending` must be spelled as in the table, in lower case.
bool is_zip_ending(std::string_view ending)
{
	for (const char *model : MODEL_FILE_ENDINGS)
		if (ending == model)
			return false;
	return ending != PAK_ENDING;
}

bool is_model_file_name(std::string_view name)
{
	for (const char *ending : MODEL_FILE_ENDINGS)
		if (ends_with_ignoring_case(name, ending))
			return true;
	return false;
}
