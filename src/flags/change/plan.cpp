#include "flags/change/plan.h"

bool plan_pak_writes(int fd, const byte_reader &read, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error)
{
	pak_ranges ranges;
	writes->clear();
	// Every member's range, for the checks; the selected members, once the
	// whole directory is read.
	const auto range = [&](const pak_member &member) { add_pak_range(&ranges, member); };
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
