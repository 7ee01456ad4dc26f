// Argument counts, the help switch and the about switch, end to end.
#include "run_tevrin.h"

#include <algorithm>

namespace {

const std::string HELP =
    "\nTo Create a Different Model with a New effect\n\n"
    "   tevrin \\path1\\filname1 <\\path2\\filename2> <FlagNum>\n"
    "      Where filename1 is input file and filename2 is the output\n\n"
    "To Check out the Flag value of an existing Model\n"
    "   tevrin \\path1\\filename1\n"
    "\nFor this Help Message\n"
    "   tevrin /? or /\xA8\n" + FLAG_TABLE;

using Usage = InTempDir;

TEST_F(Usage, WrongArgumentCountsPrintTheUsageLines)
{
	copy_model("backpack.mdl", "A.MDL");
	const std::vector<std::vector<std::string>> cases = {
		{},
		{ "A.MDL", "B.MDL" },
		{ "/?", "B.MDL" },
		{ "A.MDL", "B.MDL", "8", "extra" },
		{ "A.MDL", "B.MDL", "8", "extra", "more" },
	};
	for (const auto &args : cases) {
		Outcome o = run(args);
		EXPECT_EQ(o.out, USAGE) << args.size();
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(o.status, 1);
	}
	EXPECT_EQ(listing(), std::vector<std::string>{ "A.MDL" });
}

TEST_F(Usage, HelpSwitchAlonePrintsTheHelpAndTheFlagTable)
{
	Outcome o = run({ "/?" });
	EXPECT_EQ(o.out, HELP);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 23);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 1);
}

TEST_F(Usage, SwitchesMatchOnlyExactly)
{
	// A switch must be the whole argument; anything else is a model name.
	const std::pair<std::string, std::string> cases[] = {
		{ "/?/", "\n   Invalid Filename Extension: \"/?/\"\n" + BAD_EXTENSION_TAIL },
		{ "-?", "\n   Invalid Filename Extension: \"-?\"\n" + BAD_EXTENSION_TAIL },
		{ " /?", "\n   Invalid Filename Extension: \" /?\"\n" + BAD_EXTENSION_TAIL },
		{ "/\xA8 ", "\n   Invalid Filename Extension: \"/\xA8 \"\n" + BAD_EXTENSION_TAIL },
	};
	for (const auto &[arg, printed] : cases) {
		// Wine hands a Windows program only what its code page can hold.
		if (for_windows() && arg.find('\xA8') != std::string::npos)
			continue;
		Outcome o = run({ arg });
		EXPECT_EQ(o.out, printed) << arg;
		EXPECT_EQ(o.status, 1) << arg;
	}
}

TEST_F(Usage, HelpSwitchWithTwoMoreArgumentsIsAnInputName)
{
	Outcome o = run({ "/?", "OUT.MDL", "8" });
	EXPECT_EQ(o.out, "\nTevrin could NOT open \"/?\"\n");
	EXPECT_EQ(o.status, 1);
	EXPECT_TRUE(listing().empty());
}

}  // namespace
