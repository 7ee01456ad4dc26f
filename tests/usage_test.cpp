// The help switch end to end, and what is no switch.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>

namespace {

using Usage = InTempDir;

TEST_F(Usage, HelpSwitchAlonePrintsTheHelpAndTheFlagTable)
{
	check({ { "/?" }, HELP, 1, HELP_WINDOWS });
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
		// A byte that is no UTF-8 cannot reach a Windows program from a
		// UTF-8 locale.
		if (for_windows() && c.args[0].find('\xA8') != std::string::npos)
			continue;
		check(c);
	}
}

}  // namespace
