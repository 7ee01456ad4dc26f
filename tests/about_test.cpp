// The about screen with standard output redirected: the texts alone, in
// order, with nothing of the screen control among them.
#include "messages.h"
#include "run_tevrin.h"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using About = InTempDir;

TEST_F(About, BannerFramesAndThanksInOrder)
{
	// Byte 0xA8 of code page 437, and the same character in UTF-8 and Latin-1.
	std::vector<std::string> switches = { "/\xA8", "/\xC2\xBF", "/\xBF" };
	if (for_windows()) {
		// The Windows build reads its command line as characters: "¿"
		// typed in a UTF-8 locale.
		setenv("LC_ALL", "C.UTF-8", 1);
		switches = { "/\xC2\xBF" };
	}
	// One frame for each byte of the credit line and one empty one, each
	// followed by a pause of 20 ms: the slide is seen, and is short.
	const auto slide = std::chrono::milliseconds(20) * static_cast<int>(CREDIT.size() + 1);
	for (const auto &about_switch : switches) {
		auto start = std::chrono::steady_clock::now();
		Outcome o = run({ about_switch });
		auto took = std::chrono::steady_clock::now() - start;
		EXPECT_EQ(o.out, about_output());
		EXPECT_EQ(o.out.find('\033'), std::string::npos);
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(o.status, 1);
		EXPECT_GE(took, slide);
		EXPECT_LT(took, slide + std::chrono::seconds(4));
	}
	unsetenv("LC_ALL");
	EXPECT_TRUE(listing().empty());
}

}  // namespace
