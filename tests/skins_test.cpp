// The census of a model's skins: which images have pixels of palette
// index 0 and 255, read from skins of every layout, and every way a model
// can lie about them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/skins.h"
#include "test_bytes.h"

namespace {

// An image of `size` bytes of index 7, with index `index` at one pixel
// when it is 0 or 255.
std::string image(std::size_t size, int index = -1)
{
	std::string bytes(size, '\x07');
	if (index >= 0)
		bytes[size / 2] = static_cast<char>(index);
	return bytes;
}

// Reads `bytes` as the program reads a file.
model_reader reader_of(const std::string &bytes)
{
	return [&bytes](void *buffer, std::size_t length, long long offset) {
		if (offset >= static_cast<long long>(bytes.size()))
			return 0LL;
		const std::size_t n = std::min(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, bytes.data() + offset, n);
		return static_cast<long long>(n);
	};
}

// The census of a model's bytes.
skins_problem census(const std::string &bytes, skin_census *c, long long size = -1)
{
	mdl_header header;
	if (read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
		&header) != header_problem::NONE)
		return skins_problem::READ_FAILED;
	return census_of_skins(header, size >= 0 ? size : static_cast<long long>(bytes.size()),
	    reader_of(bytes), c);
}

// The first image of a model's bytes, as a string, with at most `most`
// pixels.
skins_problem first_image(const std::string &bytes, std::string *image, long long most = 1 << 20)
{
	mdl_header header;
	if (read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
		&header) != header_problem::NONE)
		return skins_problem::READ_FAILED;
	std::vector<unsigned char> pixels;
	const skins_problem problem = first_skin_image(header, static_cast<long long>(bytes.size()),
	    reader_of(bytes), most, &pixels);
	image->assign(pixels.begin(), pixels.end());
	return problem;
}

std::string names(const std::vector<skin_image> &images)
{
	std::string text;
	for (const skin_image &i : images)
		text += "[" + std::to_string(i.skin) + "," + std::to_string(i.image) + "]";
	return text;
}

TEST(SkinCensus, SingleSkinsAndGroupsImageByImage)
{
	skin_census c;
	const std::string m = skinned_model("IDPO", 6, 0, 4, 2,
	    { { { image(8, 255) } }, { { image(8, 0), image(8), image(8, 255) }, true } });
	ASSERT_EQ(census(m, &c), skins_problem::NONE);
	EXPECT_EQ(c.images, 4u);
	EXPECT_EQ(c.without_255, 2u);
	EXPECT_EQ(names(c.first_without_255), "[1,0][1,1]");
	EXPECT_EQ(c.without_0, 3u);
	EXPECT_EQ(names(c.first_without_0), "[0,-1][1,1][1,2]");
	EXPECT_EQ(names(c.first_without_either), "[1,1]");
	// A mission-pack model's skins start 4 bytes later.
	ASSERT_EQ(census(skinned_model("RAPO", 50, 0, 2, 2, { { { image(4, 0) } } }, 88), &c),
	    skins_problem::NONE);
	EXPECT_EQ(c.images, 1u);
	EXPECT_EQ(c.without_0, 0u);
	// Only the first few images are named, and every one counted.
	std::vector<test_skin> many(20, test_skin{ { image(4) } });
	ASSERT_EQ(census(skinned_model("IDPO", 6, 0, 2, 2, many), &c), skins_problem::NONE);
	EXPECT_EQ(c.without_255, 20u);
	EXPECT_EQ(c.first_without_255.size(), CENSUS_NAMED);
}

TEST(SkinCensus, EveryLieIsAProblemAndNoReadGoesPastTheModel)
{
	const std::string good = skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } });
	const struct {
		std::string bytes;
		long long size;
		skins_problem problem;
	} cases[] = {
		{ skinned_model("IDPO", 6, 0, 4, 4, {}), -1, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, -3), -1, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 0, 4, { { { "" } } }), -1, skins_problem::BAD_SIZE },
		{ skinned_model("IDPO", 6, 0, 4, -1, { { { "" } } }), -1, skins_problem::BAD_SIZE },
		// More skins than the model holds, or an image cut short.
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }, 84, 2), -1,
		    skins_problem::PAST_END },
		{ good.substr(0, good.size() - 1), -1, skins_problem::PAST_END },
		{ good.substr(0, 86), -1, skins_problem::PAST_END },
		// The model's own size (a member's) ends before its file does.
		{ good, static_cast<long long>(good.size()) - 1, skins_problem::PAST_END },
		// Groups of no image, of a negative count, of more than can be.
		{ skinned_model("IDPO", 6, 0, 4, 4, { { {}, true } }), -1,
		    skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(-5),
		    -1, skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(0x7FFFFFFF),
		    -1, skins_problem::PAST_END },
		// Sizes whose product runs past any file.
		{ skinned_model("IDPO", 6, 0, 0x7FFFFFFF, 0x7FFFFFFF, { { { "" } } }), -1,
		    skins_problem::PAST_END },
		{ skinned_model("IDPO", 6, 0, 0x7FFFFFFF, 0x7FFFFFFF, { { { "" } } }) +
			little_endian(1),
		    -1, skins_problem::PAST_END },
	};
	for (const auto &c : cases) {
		skin_census result;
		EXPECT_EQ(census(c.bytes, &result, c.size), c.problem)
		    << testing::PrintToString(c.bytes);
	}
}

TEST(FirstSkinImage, OfASkinOrOfAGroupAndNothingPastTheModel)
{
	std::string got;
	ASSERT_EQ(first_image(skinned_model("IDPO", 6, 0, 4, 2,
				  { { { image(8, 255) } }, { { image(8, 0) } } }),
		      &got),
	    skins_problem::NONE);
	EXPECT_EQ(got, image(8, 255));
	// A group's first image comes after the intervals of all of them.
	ASSERT_EQ(first_image(skinned_model("IDPO", 6, 0, 2, 2,
				  { { { image(4, 0), image(4, 255) }, true } }),
		      &got),
	    skins_problem::NONE);
	EXPECT_EQ(got, image(4, 0));
	const struct {
		std::string bytes;
		long long most;
		skins_problem problem;
	} cases[] = {
		{ skinned_model("IDPO", 6, 0, 4, 4, {}), 1 << 20, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }), 15,
		    skins_problem::BAD_SIZE },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }).substr(0, 99), 1 << 20,
		    skins_problem::PAST_END },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { {}, true } }), 1 << 20,
		    skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(0x7FFFFFFF),
		    1 << 20, skins_problem::PAST_END },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(first_image(c.bytes, &got, c.most), c.problem)
		    << testing::PrintToString(c.bytes);
		EXPECT_EQ(got, "");
	}
}

}  // namespace
