// The help switch end to end, and what is no switch.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>

namespace {

using Usage = InTempDir;

TEST_F(Usage, HelpSwitchAlonePrintsTheHelpAndTheFlagTable)
{
	check({ { "/?" }, HELP, 1, HELP_WINDOWS });
	// One screen of a DOS console, with the prompt after it.
	const Outcome o = run({ "/?" });
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 23);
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

TEST_F(Usage, TheAboutSwitchWithTwoMoreArgumentsIsAnInputName)
{
	POSIX_ONLY("the switch is not plain ASCII");
	check({ { "/\xA8", "OUT.MDL", "8" }, could_not_open("/\xA8"), 1 });
}

}  // namespace
