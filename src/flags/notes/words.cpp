/*
 * Builds pieces of sentences: lists, agreeing words and grouped digits. Most list makers collect
 * names in a vector and pass it to listed, which has word_list put " and " before the final one;
 * image_names calls word_list directly when a remainder must end the list.
 */
#include "flags/notes/words.h"

std::string word_list(const std::vector<std::string> &words, const char *last)
{
	std::string text;
	for (std::size_t i = 0; i < words.size(); i++) {
		if (i > 0)
			text += i + 1 == words.size() ? last : ", ";
		text += words[i];
	}
	return text;
}

std::string listed(const std::vector<std::string> &words)
{
	return word_list(words, " and ");
}

std::string titles(engine_set set)
{
	std::vector<std::string> names;
	for (int i = 0; i < ENGINE_COUNT; i++)
		if (set & 1u << i)
			names.push_back(engine_title(static_cast<engine>(i)));
	return listed(names);
}

std::string titles(engine_set set, std::span<const engine> order)
{
	std::vector<std::string> names;
	for (engine e : order)
		if (has(set, e))
			names.push_back(engine_title(e));
	return listed(names);
}

const char *agreeing_with_count(uint64_t count, agreeing word)
{
	return count > 1 ? word.many : word.one;
}

const char *agreeing_with_bits(uint32_t bits, agreeing word)
{
	// Clearing the lowest set bit leaves something only when two or more were set: 6 & 5 is 4, but
	// 4 & 3 is 0.
	return (bits & (bits - 1)) != 0 ? word.many : word.one;
}

std::string image_names(const std::vector<skin_image> &first, uint64_t count)
{
	std::vector<std::string> names;
	for (const skin_image &image : first)
		names.push_back("skin " + std::to_string(image.skin) +
		    (image.image >= 0 ? " image " + std::to_string(image.image) : ""));
	if (count > first.size())
		return word_list(names) + " and " + std::to_string(count - first.size()) + " more";
	return listed(names);
}

std::string bit_list(uint32_t bits)
{
	std::vector<std::string> set;
	for (int bit = 0; bit < 32; bit++)
		if (bits >> bit & 1)
			set.push_back(std::to_string(bit));
	return std::string((bits & (bits - 1)) != 0 ? "bits " : "bit ") + listed(set);
}

std::string counted(uint64_t count)
{
	std::string digits = std::to_string(count), text;
	for (std::size_t i = 0; i < digits.size(); i++) {
		// A comma goes where the digits left are a multiple of three: in 2114 at i = 1, three are
		// left. Without i > 0, 114 would begin with one.
		if (i > 0 && (digits.size() - i) % 3 == 0)
			text += ',';
		text += digits[i];
	}
	return text;
}
