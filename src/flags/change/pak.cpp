/*
 * Changes a PAK archive in two passes over its selected members. plan_pak_writes reads the
 * directory and lists the candidates, and each one's header is then read and checked, so that a
 * read failing there ends the change with nothing written. Only then is each sound member handed
 * to change_and_report_in_place, which writes and reports it before the next one starts. One
 * result gathers the failures, so a refused member does not stop the others.
 */
#include "flags/change/pak.h"

#include <vector>

#include "base/platform.h"
#include "flags/change/in_place.h"
#include "flags/change/plan.h"
#include "flags/read/members.h"
#include "flags/read/pak.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"

bool change_and_report_pak(report_run *run, const std::string &path, int fd,
    const file_start &start, const set_change &change)
{
	std::vector<bool> used(run->settings.members.size());
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	pak_layout layout;
	std::string error;
	std::vector<member_write> writes;
	const auto wanted = [&](std::string_view name) { return select_member(run, name, &used); };
	// The members that may be texture files, for the studio models whose
	// textures are apart.
	member_index texture_files;
	const bool with_textures = change.textures || run->settings.textures || run->settings.check;
	const std::function<void(const pak_member &)> each = [&](const pak_member &member) {
		if (with_textures)
			index_member(&texture_files, member);
	};
	pak_ranges ranges;
	if (!plan_pak_writes(read, file_size(fd), start, wanted, &writes, &layout, &error, &ranges,
		&each)) {
		// A failed read may also leave an error about the directory, so the system's reason comes
		// first.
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
		bool passed_over = false;
		if (!check_member_start(run, path, fd, &watch, w.member, &member_start) ||
		    !check_model_header(run, path, &w.member.name, member_start, &header,
			&passed_over)) {
			if (watch.failed)
				break;
			// A member passed over is no failure; one whose start fails its check leaves
			// passed_over false and counts as one.
			all_good = all_good && passed_over;
			continue;
		}
		// The pointer stays good because `writes` is not changed after the plan.
		sound.push_back({ &w, header });
	}
	if (watch.failed) {
		tell_problem(run, path, nullptr, watch.error);
		return false;
	}
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const indexed_member *found = indexed(texture_files, name);
		if (found == nullptr)
			return false;
		// Reads the archive itself, so textures changed for an earlier model are seen as they now
		// are.
		use(file_reader(fd, found->pak.offset), found->pak.length);
		return true;
	};
	for (const auto &entry : sound) {
		const member_write *w = entry.first;
		const mdl_header &header = entry.second;
		// A studio model's textures apart change in its texture file's
		// member.
		texture_home home;
		const indexed_member *home_member = header.studio.texture_count == 0 ?
		    texture_member(texture_files, w->name, &home.name) :
		    nullptr;
		if (home_member != nullptr) {
			home.fd = fd;
			home.place = place_of(home_member->pak);
		}
		// `field` counts from the start of the member written in, so the range checked must be
		// that member's.
		const field_refusal refuse = [&](bool in_home, long long field) {
			return pak_field_refusal(in_home ? home_member->pak : w->member,
			    layout.offset, layout.length, ranges, field);
		};
		// The call stands before && so that an earlier failure cannot skip it.
		all_good = change_and_report_in_place(run, fd, path, &w->member.name, header,
			       place_of(w->member), change,
			       home_member != nullptr ? &home : nullptr, &beside, &refuse) &&
		    all_good;
	}
	return all_good;
}
