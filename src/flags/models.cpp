#include "flags/models.h"

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/platform.h"
#include "flags/folder.h"
#include "flags/pak.h"
#include "flags/walk.h"

namespace {

// Why a file holds no model, as the messages say it.
std::string problem_text(header_problem problem, const mdl_header &header)
{
	switch (problem) {
	case header_problem::NOT_A_MODEL:
		return "not a Quake model";
	case header_problem::TOO_SHORT:
		return "too short to be a model";
	case header_problem::WRONG_VERSION:
		return std::string("not a Quake model: ") + header.format + " of version " +
		    std::to_string(header.version);
	case header_problem::NONE:
		break;
	}
	return "";
}

// The row of a model whose header has been read.
model_row row_of(const std::string &file, const std::string *member, const mdl_header &header,
    game names)
{
	model_row row;
	row.file = file;
	row.in_archive = member != nullptr;
	if (member != nullptr)
		row.member = *member;
	row.header = header;
	row.names = std::string(header.format) == "RAPO" ? game::HEXEN2 : names;
	return row;
}

// Reports every model of the archive open as `fd`, whose first `size`
// bytes are in `start`: one positioned read of the directory, and one of
// the header of each model.
bool report_archive(const std::string &path, int fd, const unsigned char *start, std::size_t size,
    game names, row_printer *printer)
{
	std::string error;
	uint32_t offset, length;
	const long long archive_size = file_size(fd);
	if (!read_pak_header(start, size, archive_size, &offset, &length, &error)) {
		complain(path, error);
		return false;
	}
	std::vector<unsigned char> directory(length);
	if (read_at(fd, directory.data(), length, offset) != static_cast<long long>(length)) {
		complain(path, "cannot read its directory: " + system_message());
		return false;
	}
	std::vector<pak_member> members;
	if (!read_pak_directory(directory.data(), length, archive_size, &members, &error)) {
		complain(path, error);
		return false;
	}
	bool all_good = true;
	for (const auto &member : members) {
		if (!has_extension(member.name, ".mdl"))
			continue;
		const std::string shown = path + ":" + member.name;
		unsigned char header_bytes[MDL_HEADER_SIZE];
		const std::size_t wanted = std::min<std::size_t>(member.length, sizeof header_bytes);
		if (read_at(fd, header_bytes, wanted, member.offset) != static_cast<long long>(wanted)) {
			complain(shown, system_message());
			all_good = false;
			continue;
		}
		mdl_header header;
		header_problem problem = read_mdl_header(header_bytes, wanted, &header);
		if (problem != header_problem::NONE) {
			complain(shown, problem_text(problem, header));
			all_good = false;
			continue;
		}
		print_row(printer, row_of(path, &member.name, header, names));
	}
	return all_good;
}

// Opens a file named on the command line or found below a folder: only a
// file on a disk, so that a pipe or a device is never waited on.
int open_file(const std::string &path, bool for_update)
{
	std::string error;
	switch (kind_of(path, &error)) {
	case entry_kind::MISSING:
		complain(path, error);
		return -1;
	case entry_kind::FOLDER:
	case entry_kind::LINKED_FOLDER:
		complain(path, for_update ? "is a folder: --set changes model files only" :
		    "is a folder (-r reports the models below it)");
		return -1;
	case entry_kind::OTHER:
		complain(path, "is not a regular file");
		return -1;
	case entry_kind::FILE:
		break;
	}
	int fd = for_update ? open_for_update(path.c_str()) : open_input(path.c_str());
	if (fd < 0)
		complain(path, system_message());
	return fd;
}

// Reports the model or archive in the file `path`.
bool report_file(const std::string &path, game names, row_printer *printer)
{
	int fd = open_file(path, false);
	if (fd < 0)
		return false;
	unsigned char start[MDL_HEADER_SIZE];
	long long size = read_at(fd, start, sizeof start, 0);
	bool reported = false;
	if (size < 0) {
		complain(path, system_message());
	} else if (looks_like_pak(start, static_cast<std::size_t>(size))) {
		reported = report_archive(path, fd, start, static_cast<std::size_t>(size), names, printer);
	} else {
		mdl_header header;
		header_problem problem = read_mdl_header(start, static_cast<std::size_t>(size), &header);
		reported = problem == header_problem::NONE;
		if (reported)
			print_row(printer, row_of(path, nullptr, header, names));
		else
			complain(path, problem_text(problem, header));
	}
	close_file(fd);
	return reported;
}

}  // namespace

bool report_path(const std::string &path, game names, bool recursive, row_printer *printer)
{
	std::string error;
	if (!recursive || kind_of(path, &error) != entry_kind::FOLDER)
		return report_file(path, names, printer);
	bool all_good = true;
	const auto fail = [&](const std::string &folder, const std::string &what) {
		complain(folder, what);
		all_good = false;
	};
	for (const auto &file : walk_folder(path, fail))
		all_good = report_file(file, names, printer) && all_good;
	return all_good;
}

bool change_path(const std::string &path, game names, const flags_change &change,
    row_printer *printer)
{
	int fd = open_file(path, true);
	if (fd < 0)
		return false;
	unsigned char start[MDL_HEADER_SIZE];
	long long size = read_at(fd, start, sizeof start, 0);
	mdl_header header;
	header_problem problem = header_problem::NONE;
	bool changed = false;
	if (size < 0) {
		complain(path, system_message());
	} else if (looks_like_pak(start, static_cast<std::size_t>(size))) {
		complain(path, "is a PAK archive: --set changes model files only");
	} else if ((problem = read_mdl_header(start, static_cast<std::size_t>(size), &header)) !=
	    header_problem::NONE) {
		complain(path, problem_text(problem, header));
	} else {
		// The four bytes of the field lie in one sector: the write happens
		// whole or not at all. A value that stays is not written again.
		const uint32_t flags = apply_change(change, header.flags);
		const unsigned char field[4] = { static_cast<unsigned char>(flags),
			static_cast<unsigned char>(flags >> 8), static_cast<unsigned char>(flags >> 16),
			static_cast<unsigned char>(flags >> 24) };
		changed = flags == header.flags || write_all_at(fd, field, sizeof field, FLAG_OFFSET);
		if (!changed)
			complain(path, "cannot write: " + system_message());
		header.flags = flags;
	}
	if (!close_file(fd) && changed) {
		complain(path, "cannot write: " + system_message());
		changed = false;
	}
	if (changed)
		print_row(printer, row_of(path, nullptr, header, names));
	return changed;
}
