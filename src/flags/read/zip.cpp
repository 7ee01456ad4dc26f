/*
 * Finds the directory of a zip archive from the file's last bytes and reports the models it lists.
 * When textures or checks are asked for, a first walk indexes possible texture files, since a
 * model may come before its texture file; the reporting walk follows. Both walks and the reads of
 * members share one read_watch, which ends the work at the first failed read.
 */
#include "flags/read/zip.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "base/system_message.h"
#include "flags/read/members.h"
#include "flags/read/reads.h"
#include "flags/read/zip_member.h"
#include "flags/run/patterns.h"

zip_end find_end(const byte_reader &read, long long size, zip_directory *directory,
    std::string *error)
{
	// `size` must not be negative here, as both callers make sure. A file shorter than
	// ZIP_END_SEARCH is read whole, from offset 0.
	std::vector<unsigned char> tail(static_cast<std::size_t>(
	    std::min<long long>(size, static_cast<long long>(ZIP_END_SEARCH))));
	const long long tail_at = size - static_cast<long long>(tail.size());
	const long long n = read(tail.data(), tail.size(), tail_at);
	if (n < 0) {
		*error = system_message();
		return zip_end::BROKEN;
	}
	if (n != static_cast<long long>(tail.size()))
		return zip_end::NONE;
	return find_zip_directory(tail.data(), tail.size(), size, read, directory, error);
}

bool is_zip(const byte_reader &read, long long size)
{
	zip_directory directory;
	std::string error;
	return size >= 0 && find_end(read, size, &directory, &error) != zip_end::NONE;
}

bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip)
{
	*zip = false;
	const long long size = file_size(fd);
	// False with `*zip` still false means that nothing was reported, so the caller has to look at
	// `*zip` before it takes false for a bad archive.
	if (size < 0)
		return false;
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	zip_directory directory;
	std::string error;
	const zip_end end = find_end(read, size, &directory, &error);
	if (end == zip_end::NONE)
		return false;
	*zip = true;
	if (end == zip_end::BROKEN || directory.entries == 0) {
		tell_problem(run, path, nullptr,
		    watch.failed               ? watch.error :
			end == zip_end::BROKEN ? error :
						 "empty zip archive");
		if (watch.failed)
			excuse_patterns(run);
		return false;
	}
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	// Two, because a texture file is opened while the model's reader may still be in use: sharing
	// one would overwrite its buffer and restart its stream.
	zip_reading reading, texture_reading;
	// With --textures, the members that may be texture files, for the
	// models whose textures are apart: found in a walk of the directory
	// before the one that reports.
	member_index texture_files;
	// Numbers the entries in the order of the walk, from 0, counting those that are not selected
	// too.
	uint64_t entry = 0;
	bool walked = !(run->settings.textures || run->settings.check) ||
	    for_each_zip_entry(
		read, directory, size,
		[&](const zip_member &member, const unsigned char *, std::size_t) {
			index_member(&texture_files, member, entry++);
			return !watch.failed;
		},
		&error);
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const indexed_member *found = indexed(texture_files, name);
		if (found == nullptr)
			return false;
		model_place place;
		byte_reader model;
		std::string why;
		if (read_zip_model(read, size, found->zip, &texture_reading, &model, &place, &why))
			use(model, place.size);
		else
			use([](void *, std::size_t, long long) { return READ_CORRUPT; }, 0);
		return true;
	};
	walked = walked && !watch.failed &&
	    for_each_zip_entry(
		read, directory, size,
		[&](const zip_member &member, const unsigned char *, std::size_t) {
			// An entry that is not selected leaves the result alone, and the walk goes on after a
			// bad member; only a failed read stops it.
			if (select_member(run, member.name, &used))
				all_good = report_zip_member(run, path, read, watch, size, member,
					       &reading, &beside) &&
				    all_good;
			return !watch.failed;
		},
		&error);
	if (watch.failed) {
		tell_problem(run, path, nullptr, watch.error);
		excuse_patterns(run);
		return false;
	}
	if (!walked)
		tell_problem(run, path, nullptr, error);
	// After a broken walk some members were never seen, so a pattern without a match proves
	// nothing and is not checked.
	if (walked && named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return walked && all_good;
}
