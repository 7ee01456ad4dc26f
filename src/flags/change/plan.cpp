#include "flags/change/plan.h"

#include <bit>

#include "flags/facts/studio_flags.h"

bool plan_pak_writes(int fd, const byte_reader &read, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error, pak_ranges *kept,
    const std::function<void(const pak_member &)> *each)
{
	pak_ranges own;
	pak_ranges &ranges = kept != nullptr ? *kept : own;
	ranges = pak_ranges{};
	writes->clear();
	// Every member's range, for the checks; the selected members, once the
	// whole directory is read.
	const auto range = [&](const pak_member &member) {
		add_pak_range(&ranges, member);
		if (each != nullptr)
			(*each)(member);
	};
	const auto select = [&](const pak_member &member) {
		if (wanted(member.name))
			writes->push_back({ std::string(member.name), member, nullptr });
		return true;
	};
	if (!for_each_pak_member(fd, read, start, range, select, layout, error))
		return false;
	sort_pak_ranges(&ranges);
	for (member_write &w : *writes) {
		w.member.name = w.name;
		w.refusal = pak_field_refusal(w.member, layout->offset, layout->length, ranges);
	}
	return true;
}

// Why `value` cannot replace `old_value` in a word of `word`: a bit of
// studio_unsafe_bits set that was not; empty where it can.
static std::string unsafe_change(studio_word word, uint32_t old_value, uint32_t value)
{
	const uint32_t added = value & ~old_value & studio_unsafe_bits(word);
	if (added == 0)
		return "";
	const int bit = std::countr_zero(added);
	const char *what = word == studio_word::TEXTURE ?
	    "Xash3D then reads its texture coordinates as half floats, which they are not" :
	    bit == 30 ? "Xash3D then reads bone information that the model does not hold" :
			"Xash3D then reads bone weights that the model does not hold";
	return "--set would set bit " + std::to_string(bit) + ": " + what + "; it is left as it is";
}

bool plan_word_writes(const set_change &change, const mdl_header &header,
    const std::vector<studio_texture> &textures, std::vector<word_write> *writes,
    std::string *refusal)
{
	writes->clear();
	refusal->clear();
	const bool studio = header.known->studio;
	if (change.textures && !studio) {
		*refusal =
		    "a Quake model has no textures' flags: --texture changes those of "
		    "Half-Life models";
		return false;
	}
	if (change.textures) {
		for (const studio_texture &t : textures) {
			const uint32_t value = apply_change(change.texture, t.flags);
			*refusal = unsafe_change(studio_word::TEXTURE, t.flags, value);
			if (!refusal->empty()) {
				*refusal = "texture " + t.name + ": " + *refusal;
				return false;
			}
			if (value != t.flags)
				writes->push_back(
				    { t.record + TEXTURE_FLAGS_OFFSET, t.flags, value });
		}
		return true;
	}
	const std::string &error = studio ? change.studio_error : change.quake_error;
	if (!error.empty()) {
		*refusal = "--set: " + error;
		return false;
	}
	const uint32_t value = apply_change(studio ? change.studio : change.quake, header.flags);
	if (studio)
		*refusal = unsafe_change(studio_word::MODEL, header.flags, value);
	if (!refusal->empty())
		return false;
	if (value != header.flags)
		writes->push_back({ header.known->flags_offset, header.flags, value });
	return true;
}
