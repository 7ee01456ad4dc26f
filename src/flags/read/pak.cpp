/*
 * Reports the models in a PAK archive. report_pak makes one watched reader, and the walk of the
 * directory, the reads of headers and those of texture files share its read_watch, so a failed
 * read is told once, for the archive as a whole. Each selected member goes from its first bytes
 * through the header check to its row, its offsets shifted by where the member starts.
 */
#include "flags/read/pak.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "base/system_message.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"

bool walk_pak(int fd, const byte_reader &read, const file_start &start,
    const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error)
{
	const long long size = file_size(fd);
	if (size < 0) {
		*error = system_message();
		return false;
	}
	return for_each_pak_member(read, size, start.bytes, start.size, check, visit, layout,
	    error);
}

byte_reader pak_member_reader(const byte_reader &read, const pak_member &member)
{
	// The reader and the member are copied into the lambda, but what the reader itself points to,
	// such as a read_watch, must outlive it.
	return [read, member](void *buffer, std::size_t length, long long offset) -> long long {
		// This also keeps the subtraction below positive before its cast to an unsigned type. In a
		// member of 100 bytes at 5000, 64 bytes asked for at 80 become 20 bytes read at 5080.
		if (offset >= member.length)
			return 0;
		length = std::min<std::size_t>(length,
		    static_cast<std::size_t>(member.length - offset));
		return read(buffer, length, member.offset + offset);
	};
}

bool check_member_start(report_run *run, const std::string &path, int fd, read_watch *watch,
    const pak_member &member, file_start *start)
{
	start->size = std::min<std::size_t>(member.length, sizeof start->bytes);
	const long long n = watched_read_at(fd, watch, start->bytes, start->size, member.offset);
	if (n == static_cast<long long>(start->size))
		return true;
	// A short read is told here; a negative one is already in `watch`, and telling it here too
	// would report it twice.
	if (n >= 0)
		tell_problem(run, path, nullptr, "ends inside member " + std::string(member.name));
	return false;
}

model_place place_of(const pak_member &member)
{
	model_place place;
	place.kind = place_kind::PAK_MEMBER;
	place.offset = member.offset;
	place.size = member.length;
	return place;
}

bool report_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    bool named)
{
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	pak_layout layout;
	std::string error;
	// With --textures, the members that may be texture files, for the
	// models that have theirs apart.
	member_index texture_files;
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const indexed_member *found = indexed(texture_files, name);
		if (found == nullptr)
			return false;
		// What `use` makes of the member is not passed on: true says only that the member was
		// found.
		use(pak_member_reader(read, found->pak), found->pak.length);
		return true;
	};
	const bool walked = walk_pak(
	    fd, read, start,
	    run->settings.textures || run->settings.check ?
		std::function<void(const pak_member &)>(
		    [&](const pak_member &member) { index_member(&texture_files, member); }) :
		nullptr,
	    [&](const pak_member &member) {
		    // One positioned read of its header, and of its skins for
		    // --check, inside the member and no further.
		    file_start member_start;
		    mdl_header header;
		    bool unreadable = false, passed_over = false;
		    if (!select_member(run, member.name, &used))
			    return true;
		    const byte_reader model = [&](void *buffer, std::size_t length,
						  long long offset) {
			    return read(buffer, length, member.offset + offset);
		    };
		    // A member passed over leaves the result as it was. report_model stands before `&&
		    // all_good` so that a model is still reported after an earlier one has failed.
		    if (!check_member_start(run, path, fd, &watch, member, &member_start))
			    all_good = false;
		    else if (!check_model_header(run, path, &member.name, member_start, &header,
				 &passed_over))
			    all_good = all_good && passed_over;
		    else
			    all_good = report_model(run, path, &member.name, header,
					   place_of(member), model, &unreadable, &beside) &&
				all_good;
		    return !watch.failed;
	    },
	    &layout, &error);
	// The watch comes first, so that a failed read is told in the system's words and not as a
	// fault of the directory. Members after it went unseen, so the patterns cannot be judged.
	if (!walked || watch.failed) {
		tell_problem(run, path, nullptr, watch.failed ? watch.error : error);
		if (watch.failed)
			excuse_patterns(run);
		return false;
	}
	if (named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return all_good;
}
