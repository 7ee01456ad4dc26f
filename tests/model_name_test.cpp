/*
 * Two table-driven tests call the name functions directly, without starting the program. The first
 * compares both the verdict of check_model_name and the exact text it prints; the second lets
 * upcase_name change a string in place. A row's name is added to the first test's failures, since
 * all rows share one loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "checks/model_name.h"
#include "format/names.h"
#include "messages.h"

namespace {

struct NameCase {
	std::string name;
	bool accepted;
	std::string printed;
};

TEST(CheckModelName, AcceptsOrRefusesWithItsMessages)
{
	// The limit is 12 characters, path included: ABCDEFGH.MDL has 12 and passes, C:\MODELS\X.MDL
	// has 15 and is refused.
	const NameCase cases[] = {
		{ "ABCDEFGH.MDL", true, "" },
		{ ".MDL", true, "" },
		{ "model.mdl", true, "" },
		{ "Model.Mdl", true, "" },
		{ "A.B.MDL", true, "" },
		{ "C:\\X.MDL", true, "" },
		{ "\xE9\xFF.mdl", true, "" },
		{ "ABCDEFGHI.MDL", false, too_long("ABCDEFGHI.MDL") },
		{ "C:\\MODELS\\X.MDL", false, too_long("C:\\MODELS\\X.MDL") },
		// The length rule decides first, whatever the ending.
		{ "ABCDEFGHI.TXT", false, too_long("ABCDEFGHI.TXT") },
		{ "PLAYER.MDX", false, bad_extension(".MDX") },
		{ "player.mdx", false, bad_extension(".mdx") },
		{ "ABCDEFGHIJKL", false, bad_extension("IJKL") },
		{ "X_MDL", false, bad_extension("_MDL") },
		{ "X.M\xC4L", false, bad_extension(".M\xC4L") },
		// Shorter than the extension: the whole name is its suffix.
		{ "", false, bad_extension("") },
		{ "MDL", false, bad_extension("MDL") },
		{ ".M", false, bad_extension(".M") },
	};
	for (const auto &c : cases) {
		testing::internal::CaptureStdout();
		bool accepted = check_model_name(c.name.c_str());
		std::string printed = testing::internal::GetCapturedStdout();
		EXPECT_EQ(accepted, c.accepted) << c.name;
		EXPECT_EQ(printed, c.printed) << c.name;
	}
}

TEST(UpcaseName, ChangesOnlyAsciiSmallLetters)
{
	// The third row holds the ASCII neighbours of both letter ranges: @ and [, ` and {.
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

}  // namespace
