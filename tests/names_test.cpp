// The rules of names that hold whatever the program: Windows' device names.
#include <gtest/gtest.h>

#include <string>

#include "format/names.h"

namespace {

TEST(WindowsDeviceName, TheNameBeforeItsFirstDotInAnyCaseAndFolder)
{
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
