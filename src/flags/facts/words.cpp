#include "flags/facts/words.h"

// `words` joined by ", ", and the last two by `last` (" and ").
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

// `words` as a list: "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string> &words)
{
	return word_list(words, " and ");
}

// The engines of `set`, by their own names: "QuakeSpasm, ironwail and FTE".
std::string titles(engine_set set)
{
	std::vector<std::string> names;
	for (int i = 0; i < ENGINE_COUNT; i++)
		if (set & 1u << i)
			names.push_back(engine_title(static_cast<engine>(i)));
	return listed(names);
}

// The word that agrees with `count` things.
const char *agreeing_with_count(uint64_t count, agreeing word)
{
	return count > 1 ? word.many : word.one;
}

// The word that agrees with the bits of `bits`: the engines of a set, the
// bits of a field.
const char *agreeing_with_bits(uint32_t bits, agreeing word)
{
	return (bits & (bits - 1)) != 0 ? word.many : word.one;
}

// The images of a census, by name: "skin 0, skin 1 image 2 and 3 more".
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

// The bits of `bits` as a list: "bits 8, 9 and 31", "bit 31".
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
		if (i > 0 && (digits.size() - i) % 3 == 0)
			text += ',';
		text += digits[i];
	}
	return text;
}
