/*
 * Pins down how the program reads its flag argument: parse_flag_value turns text into a signed
 * 16-bit number, and check_flag_value accepts or refuses that number, printing a table when it
 * refuses.
 */
#include <gtest/gtest.h>

#include <string>

#include "checks/flag_value.h"
#include "messages.h"

namespace {

TEST(ParseFlagValue, TakesTheLeadingDecimalNumberModulo65536)
{
	// The result is the low 16 bits, read as signed: 65544 - 65536 gives 8, and 65535 gives -1.
	// Reading stops at the first character that is no digit, so "0x10" gives 0.
	const std::pair<const char *, int> cases[] = {
		{ "8", 8 },
		{ "+8", 8 },
		{ "08", 8 },
		{ "8abc", 8 },
		{ "8.9", 8 },
		{ " 8", 8 },
		{ "\t8", 8 },
		{ " \t \t+8", 8 },
		{ "128", 128 },
		{ "", 0 },
		{ "abc", 0 },
		{ "-", 0 },
		{ "+", 0 },
		{ "- 8", 0 },
		{ "+-8", 0 },
		{ "--8", 0 },
		{ "0x10", 0 },
		{ "1e2", 1 },
		// Only blanks and tabs are skipped.
		{ "\n8", 0 },
		{ "\v8", 0 },
		{ "\r8", 0 },
		{ "65544", 8 },
		{ "131080", 8 },
		{ "4294967304", 8 },
		{ "65536", 0 },
		{ "-65528", 8 },
		{ "-0", 0 },
		{ "32768", -32768 },
		{ "65535", -1 },
		{ "-8", -8 },
		{ "32767", 32767 },
		{ "-32768", -32768 },
		// No limit on the number of digits: the accumulator wraps.
		{ "000000000000000000000000000016", 16 },
		{ "18446744073709551624", 8 },
	};
	for (const auto &[text, value] : cases)
		EXPECT_EQ(parse_flag_value(text), value) << '"' << text << '"';
}

TEST(CheckFlagValue, AcceptsZeroAndEachSingleBit)
{
	for (int flag : { 0, 1, 2, 4, 8, 16, 32, 64, 128 }) {
		testing::internal::CaptureStdout();
		EXPECT_TRUE(check_flag_value(static_cast<int16_t>(flag))) << flag;
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << flag;
	}
}

TEST(CheckFlagValue, RefusesEveryOtherValueWithTheTable)
{
	// 264 is 256 + 8: its low byte alone would pass, so the whole value must be tested.
	for (int flag : { 3, 5, 9, 24, 255, 256, 264, 512, -1, -8, -128, -32768, 32767 }) {
		testing::internal::CaptureStdout();
		EXPECT_FALSE(check_flag_value(static_cast<int16_t>(flag))) << flag;
		EXPECT_EQ(testing::internal::GetCapturedStdout(), INVALID_FLAG) << flag;
	}
}

}  // namespace
