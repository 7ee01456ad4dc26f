// The help switch end to end, and what is no switch.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>

namespace {

using Usage = InTempDir;

TEST_F(Usage, HelpSwitchAlonePrintsTheHelpAndTheFlagTable)
{
	check({ { "/?" }, HELP, 1 });
	EXPECT_EQ(std::count(HELP.begin(), HELP.end(), '\n'), 23);
}

TEST_F(Usage, SwitchesMatchOnlyExactly)
{
	// A switch must be the whole argument; anything else is a model name.
	const Case cases[] = {
		{ { "/?/" }, bad_extension("/?/"), 1 },
		{ { "-?" }, bad_extension("-?"), 1 },
		{ { " /?" }, bad_extension(" /?"), 1 },
		{ { "/\xA8 " }, bad_extension("/\xA8 "), 1 },
	};
	for (const auto &c : cases) {
		// Wine hands a Windows program only what its code page can hold.
		if (for_windows() && c.args[0].find('\xA8') != std::string::npos)
			continue;
		check(c);
	}
}

}  // namespace
