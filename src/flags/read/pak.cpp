#include "flags/read/pak.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/platform.h"
#include "base/system_message.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"
#include "format/studio.h"

// A PAK directory is read this much at a time: 1024 entries.
static constexpr std::size_t DIRECTORY_BLOCK = 1024 * PAK_ENTRY_SIZE;

bool for_each_pak_member(int fd, const byte_reader &read, const file_start &start,
    const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error)
{
	layout->size = file_size(fd);
	if (layout->size < 0) {
		*error = system_message();
		return false;
	}
	if (!read_pak_header(start.bytes, start.size, layout->size, &layout->offset,
		&layout->length, error))
		return false;
	std::vector<unsigned char> block(std::min<std::size_t>(layout->length, DIRECTORY_BLOCK));
	std::vector<pak_member> members;
	const bool one_block = layout->length <= DIRECTORY_BLOCK;
	for (const bool visiting : { false, true }) {
		for (uint32_t at = 0; at < layout->length;
		     at += static_cast<uint32_t>(block.size())) {
			const std::size_t n = std::min<std::size_t>(block.size(),
			    layout->length - at);
			// A directory of one block is read once; a longer one again,
			// and checked again, since the archive may have changed.
			if ((!one_block || !visiting) &&
			    (!read_exactly(read, block.data(), n, layout->offset + at,
				 "its directory", error) ||
				!read_pak_directory(block.data(), n, layout->size, &members, error,
				    at / PAK_ENTRY_SIZE + 1)))
				return false;
			for (const pak_member &member : members) {
				if (!visiting && check)
					check(member);
				if (visiting && !visit(member))
					return true;
			}
		}
	}
	return true;
}

bool check_member_start(report_run *run, const std::string &path, int fd, read_watch *watch,
    const pak_member &member, file_start *start)
{
	start->size = std::min<std::size_t>(member.length, sizeof start->bytes);
	const long long n = watched_read_at(fd, watch, start->bytes, start->size, member.offset);
	if (n == static_cast<long long>(start->size))
		return true;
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
	// With --textures, the members that may be texture files, by name, for
	// the models that have theirs apart.
	std::map<std::string, pak_member, std::less<>> texture_files;
	const auto note_texture_file = [&](const pak_member &member) {
		if (may_be_texture_file(member.name))
			texture_files.emplace(std::string(member.name), member);
	};
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const auto found = texture_files.find(name);
		if (found == texture_files.end())
			return false;
		const pak_member &member = found->second;
		use(
		    [&](void *buffer, std::size_t length, long long offset) -> long long {
			    if (offset >= member.length)
				    return 0;
			    length = std::min<std::size_t>(length,
				static_cast<std::size_t>(member.length - offset));
			    return read(buffer, length, member.offset + offset);
		    },
		    member.length);
		return true;
	};
	const bool walked = for_each_pak_member(
	    fd, read, start,
	    run->settings.textures || run->settings.check ?
		std::function<void(const pak_member &)>(note_texture_file) :
		nullptr,
	    [&](const pak_member &member) {
		    // One positioned read of its header, and of its skins for
		    // --check, inside the member and no further.
		    file_start member_start;
		    mdl_header header;
		    bool unreadable = false, companion = false;
		    if (!select_member(run, member.name, &used))
			    return true;
		    const byte_reader model = [&](void *buffer, std::size_t length,
						  long long offset) {
			    return read(buffer, length, member.offset + offset);
		    };
		    if (!check_member_start(run, path, fd, &watch, member, &member_start))
			    all_good = false;
		    else if (!check_model_header(run, path, &member.name, member_start, &header,
				 &companion))
			    all_good = all_good && companion;
		    else
			    all_good = report_model(run, path, &member.name, header,
					   place_of(member), model, &unreadable, &beside) &&
				all_good;
		    return !watch.failed;
	    },
	    &layout, &error);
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
