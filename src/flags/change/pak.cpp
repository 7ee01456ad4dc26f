#include "flags/change/pak.h"

#include <algorithm>
#include <vector>

#include "flags/change/in_place.h"
#include "flags/read/pak.h"
#include "flags/run/patterns.h"

namespace {

// The ranges of a PAK's entries, by their starts, with the two greatest
// ends of those up to each: enough to tell whether bytes fall inside an
// entry other than the one they are of.
struct entry_ranges {
	struct range {
		uint64_t start, end;
	};
	std::vector<range> ranges;
	std::vector<uint64_t> greatest, second;  // of ranges[0..i]

	void sort()
	{
		std::sort(ranges.begin(), ranges.end(),
		    [](const range &a, const range &b) { return a.start < b.start; });
		uint64_t first_end = 0, second_end = 0;
		for (const range &r : ranges) {
			if (r.end > first_end) {
				second_end = first_end;
				first_end = r.end;
			} else if (r.end > second_end) {
				second_end = r.end;
			}
			greatest.push_back(first_end);
			second.push_back(second_end);
		}
	}

	// True when the bytes from `at` to `end` fall inside two entries or
	// more: the member's own and another's.
	bool shared(uint64_t at, uint64_t end) const
	{
		const auto after = std::lower_bound(ranges.begin(), ranges.end(), end,
		    [](const range &r, uint64_t value) { return r.start < value; });
		const std::size_t before = static_cast<std::size_t>(after - ranges.begin());
		return before > 0 && second[before - 1] > at;
	}
};

// Why the flags field of `member` may not be written, or nullptr: it lies
// inside the archive's header, its directory or another member.
const char *field_refusal(const pak_member &member, const pak_layout &layout,
    const entry_ranges &entries)
{
	const uint64_t at = uint64_t{ member.offset } + FLAG_OFFSET, end = at + FLAGS_FIELD_SIZE;
	if (at < PAK_HEADER_SIZE)
		return "its flags field lies inside the archive's header";
	if (at < uint64_t{ layout.offset } + layout.length && end > layout.offset)
		return "its flags field lies inside the archive's directory";
	if (entries.shared(at, end))
		return "its flags field lies inside another member";
	return nullptr;
}

}  // namespace

bool change_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    const flags_change &change)
{
	entry_ranges entries;
	std::vector<pak_member> selected;
	std::vector<std::string> names;
	std::vector<bool> used(run->settings.members.size());
	pak_layout layout;
	std::string error;
	// Every entry's range, for the checks; the selected members, their
	// names kept, for the changes once the whole directory is read.
	const auto range = [&](const pak_member &member) {
		entries.ranges.push_back(
		    { member.offset, uint64_t{ member.offset } + member.length });
	};
	const auto select = [&](const pak_member &member) {
		if (selects(run, member.name, &used)) {
			selected.push_back(member);
			names.emplace_back(member.name);
		}
	};
	if (!for_each_pak_member(fd, start, range, select, &layout, &error)) {
		complain(&run->printer, path, error);
		return false;
	}
	entries.sort();
	bool all_good = check_archive_patterns(run, path, used);
	for (std::size_t i = 0; i < selected.size(); i++) {
		pak_member &member = selected[i];
		member.name = names[i];
		const std::string shown = shown_name(path, &member.name);
		file_start member_start;
		mdl_header header;
		const char *refusal = member.length < MDL_HEADER_SIZE ?
		    "too short to be a model" :
		    field_refusal(member, layout, entries);
		if (refusal != nullptr) {
			complain(&run->printer, shown, refusal);
			all_good = false;
			continue;
		}
		all_good = check_member_start(run, path, fd, member, &member_start) &&
		    check_model_header(run, path, &member.name, member_start, &header) &&
		    change_in_place(run, fd, path, &member.name, header, place_of(member),
			change) &&
		    all_good;
	}
	return all_good;
}
