// The name of the temporary file a rewrite writes beside its output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "replace/replace.h"

namespace {

// The name made for `path`, with the six random letters as "??????", or
// "too long" when it does not fit in `size` bytes.
std::string made(const std::string &path, const char *separators, std::size_t size)
{
	char name[64];
	memset(name, '#', sizeof name);
	if (!temporary_name(path.c_str(), separators, 12345, name, size))
		return "too long";
	std::string text = name;
	EXPECT_EQ(text.size(), path.size() + 8) << path;
	for (std::size_t i = text.size() - 6; i < text.size(); i++) {
		EXPECT_TRUE(isalnum(static_cast<unsigned char>(text[i]))) << text;
		text[i] = '?';
	}
	return text;
}

TEST(TemporaryName, ADotTheLastPartADotAndSixLettersInTheSameFolder)
{
	const struct {
		std::string path;
		const char *separators;
		std::size_t size;
		std::string expected;
	} cases[] = {
		{ "OUT.MDL", "/", 64, ".OUT.MDL.??????" },
		{ "models/out.mdl", "/", 64, "models/.out.mdl.??????" },
		{ "/a/b/out.mdl", "/", 64, "/a/b/.out.mdl.??????" },
		// Windows: a backslash, a slash or the colon of a drive ends a
		// folder name; on POSIX a backslash is a byte of the name.
		{ "C:\\QUAKE\\OUT.MDL", "\\/:", 64, "C:\\QUAKE\\.OUT.MDL.??????" },
		{ "C:OUT.MDL", "\\/:", 64, "C:.OUT.MDL.??????" },
		{ "C:\\QUAKE\\OUT.MDL", "/", 64, ".C:\\QUAKE\\OUT.MDL.??????" },
		// The name and its end in exactly the bytes given, and one byte short.
		{ "OUT.MDL", "/", 16, ".OUT.MDL.??????" },
		{ "OUT.MDL", "/", 15, "too long" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(made(c.path, c.separators, c.size), c.expected)
		    << c.path << " in " << c.size;
}

TEST(TemporaryName, SeedsCloseTogetherGiveOtherNames)
{
	char a[32], b[32];
	ASSERT_TRUE(temporary_name("OUT.MDL", "/", 1, a, sizeof a));
	ASSERT_TRUE(temporary_name("OUT.MDL", "/", 2, b, sizeof b));
	EXPECT_STRNE(a, b);
}

}  // namespace
