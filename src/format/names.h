// The names in the files and on the command line are byte strings. Their
// comparisons ignore case as DOS and the Quake engines do: only the 26
// ASCII letters have a case, and every other byte, 0x80 to 0xFF included
// (every byte of a multi-byte UTF-8 character), matches only itself.
#pragma once

#include <string>
#include <string_view>

// The letter A to Z as a to z, and a to z as A to Z; any other byte as it
// is.
inline char lower_ascii(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char upper_ascii(char c)
{
	return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `name` with its letters A to Z as a to z.
inline std::string lowered(std::string_view name)
{
	std::string low(name);
	for (char &c : low)
		c = lower_ascii(c);
	return low;
}

// True when `a` and `b` are the same bytes but for the case of ASCII
// letters.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// True when `name` ends in `ending` (".mdl"), the case of ASCII letters
// aside.
bool ends_with_ignoring_case(std::string_view name, std::string_view ending);

// The endings of the names of the files the engines load and tevrin-flags
// takes from a folder: models (Quake's, and Quake 3's and Inter-Quake
// models, which engines load in their place), and the archives of Quake
// and its engines (PAK; zip, as PK3, PK4, KPF and ZIP). A member of an
// archive is taken for a model by its name alone, its bytes then saying
// what it is.
inline constexpr char MODEL_ENDING[] = ".mdl", PAK_ENDING[] = ".pak";
// The Quake model beside another of its name whose flags FTE takes for it
// (flags/facts/engines.h's flags_elsewhere).
inline constexpr char MD1_ENDING[] = ".md1";
inline constexpr const char *MODEL_FILE_ENDINGS[] = { MODEL_ENDING, ".md3", ".iqm" };
inline constexpr const char *GAME_FILE_ENDINGS[] = { MODEL_ENDING, ".md3", ".iqm", PAK_ENDING,
	".pk3", ".pk4", ".zip", ".kpf" };

// Whether `ending`, of GAME_FILE_ENDINGS, is a zip archive's: every one
// but a model's and a PAK's.
bool is_zip_ending(std::string_view ending);

// True when `name` ends as one of MODEL_FILE_ENDINGS, in any case.
bool is_model_file_name(std::string_view name);

// True when `name` ends as one of GAME_FILE_ENDINGS, in any case.
bool is_game_file_name(std::string_view name);

// The names Windows keeps for its devices: a file named CON, PRN, AUX, NUL,
// COM1 to COM9 or LPT1 to LPT9, with any extension, in any case and in any
// folder, is that device and no file on the disk ("con.mdl" is the
// console). True when the last part of `path` (after the last \, / or the
// colon of a drive) is such a name: the part before its first dot,
// trailing blanks aside, is one of them. The rule holds on Windows alone
// (device_names_reserved in base/system.h), and is tested everywhere.
bool is_windows_device_name(std::string_view path);
