#include <gtest/gtest.h>

#include <string>

#include "checks/model_name.h"

namespace {

const std::string EXTENSION_TAIL =
    "\n   This Utility is only usefull with Quake Models\n"
    "      The Filename extension MUST be \".MDL\"\n\n";

std::string too_long(const std::string &name)
{
	return "\n   Invalid Filename Format \"" + name + "\"\n"
	    "      Filename Format should be \"88888888.333\"\n";
}

std::string bad_extension(const std::string &suffix)
{
	return "\n   Invalid Filename Extension: \"" + suffix + "\"\n" + EXTENSION_TAIL;
}

struct NameCase {
	std::string name;
	int accepted;
	std::string printed;
};

TEST(CheckModelName, AcceptsOrRefusesWithItsMessages)
{
	const NameCase cases[] = {
		{ "ABCDEFGH.MDL", 1, "" },
		{ ".MDL", 1, "" },
		{ "model.mdl", 1, "" },
		{ "Model.Mdl", 1, "" },
		{ "A.B.MDL", 1, "" },
		{ "C:\\X.MDL", 1, "" },
		{ "\xE9\xFF.mdl", 1, "" },
		{ "ABCDEFGHI.MDL", 0, too_long("ABCDEFGHI.MDL") },
		{ "C:\\MODELS\\X.MDL", 0, too_long("C:\\MODELS\\X.MDL") },
		// The length rule decides first, whatever the ending.
		{ "ABCDEFGHI.TXT", 0, too_long("ABCDEFGHI.TXT") },
		{ "PLAYER.MDX", 0, bad_extension(".MDX") },
		{ "player.mdx", 0, bad_extension(".mdx") },
		{ "ABCDEFGHIJKL", 0, bad_extension("IJKL") },
		{ "X_MDL", 0, bad_extension("_MDL") },
		{ "X.M\xC4L", 0, bad_extension(".M\xC4L") },
		// Shorter than the extension: the whole name is its suffix.
		{ "", 0, bad_extension("") },
		{ "MDL", 0, bad_extension("MDL") },
		{ ".M", 0, bad_extension(".M") },
	};
	for (const auto &c : cases) {
		testing::internal::CaptureStdout();
		int accepted = check_model_name(c.name.c_str());
		std::string printed = testing::internal::GetCapturedStdout();
		EXPECT_EQ(accepted, c.accepted) << c.name;
		EXPECT_EQ(printed, c.printed) << c.name;
	}
}

TEST(UpcaseName, ChangesOnlyAsciiSmallLetters)
{
	const std::pair<std::string, std::string> cases[] = {
		{ "model.mdl", "MODEL.MDL" },
		{ "c:\\x.mdl", "C:\\X.MDL" },
		{ "az@[`{AZ09", "AZ@[`{AZ09" },
		{ "\xE0\xE9\xFF\x80.mdl", "\xE0\xE9\xFF\x80.MDL" },
		{ "", "" },
	};
	for (const auto &[typed, upper] : cases) {
		std::string name = typed;
		upcase_name(name.data());
		EXPECT_EQ(name, upper);
	}
}

TEST(EqualIgnoringCase, FoldsOnlyTheAsciiLetters)
{
	EXPECT_TRUE(equal_ignoring_case("player.mdl", "PLAYER.MDL"));
	EXPECT_TRUE(equal_ignoring_case("", ""));
	EXPECT_TRUE(equal_ignoring_case("/?", "/?"));
	EXPECT_FALSE(equal_ignoring_case("player.mdl", "player.md"));
	EXPECT_FALSE(equal_ignoring_case("player.md", "player.mdl"));
	EXPECT_FALSE(equal_ignoring_case("\xE9.MDL", "\xC9.MDL"));
	EXPECT_FALSE(equal_ignoring_case("[", "{"));
	EXPECT_FALSE(equal_ignoring_case("@", "`"));
}

}  // namespace
