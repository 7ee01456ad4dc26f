#include "flags/read/zip.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "base/read_at.h"
#include "flags/read/zip_member.h"
#include "flags/run/patterns.h"

zip_end find_end(int fd, long long size, zip_directory *directory, std::string *error)
{
	std::vector<unsigned char> tail(static_cast<std::size_t>(
	    std::min<long long>(size, static_cast<long long>(ZIP_END_SEARCH))));
	const long long tail_at = size - static_cast<long long>(tail.size());
	if (read_at(fd, tail.data(), tail.size(), tail_at) != static_cast<long long>(tail.size()))
		return zip_end::NONE;
	return find_zip_directory(tail.data(), tail.size(), size, file_reader(fd), directory,
	    error);
}

bool is_zip(int fd)
{
	zip_directory directory;
	std::string error;
	const long long size = file_size(fd);
	return size >= 0 && find_end(fd, size, &directory, &error) != zip_end::NONE;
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
	    file_reader(fd), directory, size,
	    [&](const zip_member &member, const unsigned char *, std::size_t) {
		    if (selects(run, member.name, &used))
			    all_good = report_zip_member(run, path, fd, size, member, &reading) &&
				all_good;
		    return true;
	    },
	    &error);
	if (!read)
		complain(&run->printer, path, error);
	if (read && named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return read && all_good;
}
