#include "flags/change/pak.h"

#include <vector>

#include "flags/change/in_place.h"
#include "flags/change/plan.h"
#include "flags/read/pak.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"

bool change_and_report_pak(report_run *run, row_printer *printer, const std::string &path, int fd,
    const file_start &start, const flags_change &change)
{
	std::vector<bool> used(run->settings.members.size());
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	pak_layout layout;
	std::string error;
	std::vector<member_write> writes;
	const auto wanted = [&](std::string_view name) { return select_member(run, name, &used); };
	if (!plan_pak_writes(fd, read, start, wanted, &writes, &layout, &error)) {
		tell_problem(run, path, nullptr, watch.failed ? watch.error : error);
		if (watch.failed)
			excuse_patterns(run);
		return false;
	}
	bool all_good = check_archive_patterns(run, path, used);
	// Each member's header, before anything is written; those that cannot
	// change are told, and left out.
	std::vector<std::pair<const member_write *, mdl_header>> sound;
	for (const member_write &w : writes) {
		file_start member_start;
		mdl_header header;
		if (w.refusal != nullptr) {
			tell_problem(run, path, &w.member.name, w.refusal);
			all_good = false;
			continue;
		}
		if (!check_member_start(run, path, fd, &watch, w.member, &member_start) ||
		    !check_model_header(run, path, &w.member.name, member_start, &header)) {
			if (watch.failed)
				break;
			all_good = false;
			continue;
		}
		sound.push_back({ &w, header });
	}
	if (watch.failed) {
		tell_problem(run, path, nullptr, watch.error);
		return false;
	}
	for (const auto &[w, header] : sound)
		all_good = change_and_report_in_place(run, printer, fd, path, &w->member.name,
			       header, place_of(w->member), change) &&
		    all_good;
	return all_good;
}
