/*
 * Finds a zip's central directory from the end of the file, walks its entries and reports the
 * members that the run selects. The directory is walked twice, first to check each entry and then
 * to visit them, so a broken one is refused before any member is reported. The functions share no
 * state but the descriptor, which is read at given offsets.
 */
#include "flags/sources/zip.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "base/read_at.h"
#include "flags/run/patterns.h"
#include "flags/sources/reads.h"
#include "flags/sources/zip_member.h"

// A zip's central directory is read this much at a time, and its entries,
// of up to ZIP_ENTRY_MOST bytes each, taken from the block as they come.
static constexpr std::size_t CENTRAL_BLOCK = 64 * 1024;

zip_end find_end(int fd, long long size, zip_directory *directory, std::string *error)
{
	// A file shorter than ZIP_END_SEARCH is read whole, which makes tail_at 0.
	std::vector<unsigned char> tail(static_cast<std::size_t>(
	    std::min<long long>(size, static_cast<long long>(ZIP_END_SEARCH))));
	const long long tail_at = size - static_cast<long long>(tail.size());
	if (read_at(fd, tail.data(), tail.size(), tail_at) != static_cast<long long>(tail.size()))
		return zip_end::NONE;
	return find_zip_directory(tail.data(), tail.size(), size, file_reader(fd), directory,
	    error);
}

// A zip whose directory is broken counts as a zip too; only NONE says no.
bool is_zip(int fd)
{
	zip_directory directory;
	std::string error;
	const long long size = file_size(fd);
	return size >= 0 && find_end(fd, size, &directory, &error) != zip_end::NONE;
}

bool for_each_zip_entry(int fd, const zip_directory &directory, long long size,
    const std::function<void(const zip_member &)> &visit, std::string *error)
{
	std::vector<unsigned char> block(CENTRAL_BLOCK + ZIP_ENTRY_MOST);
	for (bool checking : { true, false }) {
		uint64_t read_to = 0, count = 0;
		std::size_t held = 0, at = 0;
		while (true) {
			long long length = zip_entry_size(block.data() + at, held - at, error);
			if (length < 0)
				return false;
			// A length of 0 means that the bytes held do not make a whole entry. While the
			// directory has more to read, the partial entry moves to the front and the block is
			// filled behind it.
			if (length == 0 && read_to < directory.size) {
				// Keeps the start of an entry, and reads on after it.
				std::copy(block.begin() + static_cast<long>(at),
				    block.begin() + static_cast<long>(held), block.begin());
				held -= at;
				at = 0;
				// Bounded by the room left in the block and by what remains of the directory, so
				// no byte after the directory is taken for an entry.
				const std::size_t n = static_cast<std::size_t>(
				    std::min<uint64_t>(block.size() - held,
					directory.size - read_to));
				if (!read_exactly_at(fd, block.data() + held, n,
					static_cast<long long>(directory.offset + read_to),
					"its central directory", error))
					return false;
				held += n;
				read_to += n;
				continue;
			}
			if (length == 0 && at < held) {
				*error =
				    "broken zip archive: an entry runs past the end of its "
				    "central directory";
				return false;
			}
			if (length == 0)
				break;
			zip_member member;
			if (!read_zip_entry(block.data() + at, static_cast<std::size_t>(length),
				size, &member, error))
				return false;
			if (!checking)
				visit(member);
			at += static_cast<std::size_t>(length);
			count++;
		}
		// The number of entries walked must match the count that the end of the archive gives.
		if (checking && (count != directory.entries || at != held)) {
			*error =
			    "broken zip archive: its counts disagree with its central directory";
			return false;
		}
	}
	return true;
}

bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip)
{
	*zip = false;
	const long long size = file_size(fd);
	if (size < 0)
		return false;
	zip_directory directory;
	std::string error;
	const zip_end end = find_end(fd, size, &directory, &error);
	// False with *zip still false tells the caller that this is no zip, and nothing has been
	// complained of.
	if (end == zip_end::NONE)
		return false;
	*zip = true;
	if (end == zip_end::BROKEN) {
		complain(&run->printer, path, error);
		return false;
	}
	if (directory.entries == 0) {
		complain(&run->printer, path, "empty zip archive");
		return false;
	}
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	zip_reading reading;
	const bool read = for_each_zip_entry(
	    fd, directory, size,
	    [&](const zip_member &member) {
		    // The member's report stands before the &&, so an earlier failure does not keep later
		    // members from being reported.
		    if (selects(run, member.name, &used))
			    all_good = report_zip_member(run, path, fd, size, member, &reading) &&
				all_good;
	    },
	    &error);
	if (!read)
		complain(&run->printer, path, error);
	// Patterns are checked only after a full walk, as `used` is incomplete when the walk stopped
	// early.
	if (read && named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return read && all_good;
}
