// The rules of names that hold whatever the program: Windows' device names.
#include <gtest/gtest.h>

#include <string>

#include "format/names.h"
#include "format/pattern.h"

namespace {

// The folder part ends at the last slash, backslash or colon, and what follows is cut at its first
// dot: "nul.tar.gz" leaves "nul", while ".con" leaves nothing and is no device.
TEST(WindowsDeviceName, TheNameBeforeItsFirstDotInAnyCaseAndFolder)
{
	// COM and LPT need exactly one digit from 1 to 9, so COM0 and COM10 are ordinary names. The
	// UTF-8 superscripts ¹ and ³ count as digits too; C2 B4 is an acute accent and does not.
	const std::pair<std::string, bool> cases[] = {
		{ "CON", true },
		{ "con.mdl", true },
		{ "Con.Mdl", true },
		{ "PRN.MDL", true },
		{ "aux.pak", true },
		{ "NUL", true },
		{ "nul.tar.gz", true },
		{ "COM1.MDL", true },
		{ "com9.mdl", true },
		{ "LPT1", true },
		{ "lpt9.txt", true },
		{ "COM\xC2\xB9.mdl", true },
		{ "lpt\xC2\xB3", true },
		{ "C:\\quake\\id1\\con.mdl", true },
		{ "progs/aux.mdl", true },
		{ "C:nul", true },
		{ "CON .mdl", true },  // blanks before the extension count for nothing
		{ "COM0.MDL", false },
		{ "COM10.MDL", false },
		{ "LPT.MDL", false },
		{ "CONSOLE.MDL", false },
		{ "ACON.MDL", false },
		{ "NULL", false },
		{ "con\\player.mdl", false },
		{ ".con", false },
		{ "", false },
		{ "com\xC2\xB4.mdl", false },
		{ "player.mdl", false },
	};
	for (const auto &[name, device] : cases)
		EXPECT_EQ(is_windows_device_name(name), device) << name;
}

}  // namespace

namespace {

TEST(MemberPattern, ShellWildcardsOverTheWholeNameInAnyCase)
{
	// The pattern must use up the whole name. For "a*b*c" the stars can take "XX" and "YYbZZ" of
	// "aXXbYYbZZc", but without the final c no split works.
	const struct {
		std::string pattern, name;
		bool matches;
	} cases[] = {
		{ "*.mdl", "progs/player.mdl", true },  // * takes a /
		{ "*v_spike*", "progs/v_spike.mdl", true },
		{ "progs/v_*.mdl", "PROGS/V_SHOT.MDL", true },  // ASCII letters fold
		{ "progs/?.mdl", "progs/a.mdl", true },
		{ "progs/?.mdl", "progs/ab.mdl", false },
		{ "progs/[abc].mdl", "progs/B.mdl", true },
		{ "progs/[a-c].mdl", "progs/d.mdl", false },
		{ "progs/[A-C].mdl", "progs/b.mdl", true },
		{ "progs/[!a-c].mdl", "progs/d.mdl", true },
		{ "progs/[!a-c].mdl", "progs/a.mdl", false },
		{ "progs/[]x].mdl", "progs/].mdl", true },  // ] first is itself
		{ "progs/[a-].mdl", "progs/-.mdl", true },  // - last is itself
		{ "progs/\\*.mdl", "progs/*.mdl", true },  // \ quotes
		{ "progs/\\*.mdl", "progs/a.mdl", false },
		{ "progs/[\\]].mdl", "progs/].mdl", true },
		{ "*", "", true },
		{ "", "", true },
		{ "", "a", false },
		{ "a*b*c", "aXXbYYbZZc", true },
		{ "a*b*c", "aXXbYYbZZ", false },
		{ "*.MDL", "x.md", false },
		{ "\xC3\xA9.mdl", "\xC3\x89.mdl", false },  // é and É are other bytes
		{ "*", "\xFF\x01 any bytes", true },
	};
	for (const auto &c : cases) {
		std::string error;
		// A pattern is checked before it is matched; a rejected one ends the test here, with the
		// reason shown.
		ASSERT_TRUE(check_pattern(c.pattern, &error)) << c.pattern << ": " << error;
		EXPECT_EQ(pattern_matches(c.pattern, c.name), c.matches)
		    << c.pattern << " ~ " << c.name;
	}
	// In "[]" the bracket right after the opening one is a literal member, so the set is still
	// open when the pattern ends.
	const std::pair<std::string, std::string> bad[] = {
		{ "progs/[ab.mdl", "has a [ that is never closed" },
		{ "progs/[].mdl", "has a [ that is never closed" },
		{ "progs/\\", "ends with a \\ that quotes nothing" },
	};
	for (const auto &[pattern, why] : bad) {
		// A fresh string for each pattern, so a reason left from the previous one cannot satisfy
		// the comparison.
		std::string error;
		EXPECT_FALSE(check_pattern(pattern, &error)) << pattern;
		EXPECT_EQ(error, why);
	}
}

}  // namespace
