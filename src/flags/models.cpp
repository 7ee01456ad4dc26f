#include "flags/models.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "base/files.h"
#include "base/platform.h"
#include "flags/folder.h"
#include "flags/walk.h"
#include "format/byte_order.h"
#include "format/names.h"
#include "format/pak.h"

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
	row.names = header.known->hexen2 ? game::HEXEN2 : names;
	return row;
}

// The first bytes of a file, which say what it is: a model's header, or
// the start of an archive.
struct file_start {
	unsigned char bytes[MDL_HEADER_SIZE];
	std::size_t size;
};

// The header of the model `shown`, from its first bytes. False after
// saying why it is no model.
bool read_model(const std::string &shown, const file_start &start, mdl_header *header)
{
	const header_problem problem = read_mdl_header(start.bytes, start.size, header);
	if (problem != header_problem::NONE)
		complain(shown, problem_text(problem, *header));
	return problem == header_problem::NONE;
}

// Reports every model of the archive `path` open as `fd`, whose first
// bytes are `start`: one positioned read of the directory, and one of the
// header of each model.
bool report_archive(const std::string &path, int fd, const file_start &start, game names,
    row_printer *printer)
{
	std::string error;
	uint32_t offset, length;
	const long long archive_size = file_size(fd);
	if (!read_pak_header(start.bytes, start.size, archive_size, &offset, &length, &error)) {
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
		if (!ends_with_ignoring_case(member.name, ".mdl"))
			continue;
		const std::string shown = path + ":" + member.name;
		file_start member_start;
		member_start.size = std::min<std::size_t>(member.length, sizeof member_start.bytes);
		mdl_header header;
		if (read_at(fd, member_start.bytes, member_start.size, member.offset) !=
		    static_cast<long long>(member_start.size)) {
			complain(shown, system_message());
			all_good = false;
		} else if (!read_model(shown, member_start, &header)) {
			all_good = false;
		} else {
			print_row(printer, row_of(path, &member.name, header, names));
		}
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
		complain(path,
		    for_update ? "is a folder: --set changes model files only" :
				 "is a folder (-r reports the models below it)");
		return -1;
	case entry_kind::DEVICE:
		complain(path, "is a device, not a model file");
		return -1;
	case entry_kind::OTHER:
		complain(path, "is not a regular file");
		return -1;
	case entry_kind::FILE:
		break;
	}
	int fd = for_update ? open_for_update(path.c_str()) : open_input(path.c_str());
	if (fd < 0)
		complain(path,
		    errno == ENODEV ? "is a device, not a model file" : system_message());
	return fd;
}

// Opens the file `path` as open_file does, reads its first bytes and gives
// them to `use`, then closes the file. Gives what `use` gives, or false
// after saying why the file could not be opened or read, or, when it was
// changed, closed.
bool use_file(const std::string &path, bool for_update,
    const std::function<bool(int fd, const file_start &start)> &use)
{
	const int fd = open_file(path, for_update);
	if (fd < 0)
		return false;
	file_start start;
	const long long size = read_at(fd, start.bytes, sizeof start.bytes, 0);
	bool done = false;
	if (size < 0) {
		complain(path, system_message());
	} else {
		start.size = static_cast<std::size_t>(size);
		done = use(fd, start);
	}
	if (!close_file(fd) && for_update && done) {
		complain(path, "cannot write: " + system_message());
		done = false;
	}
	return done;
}

// Reports the model or archive in the file `path`.
bool report_file(const std::string &path, game names, row_printer *printer)
{
	return use_file(path, false, [&](int fd, const file_start &start) {
		if (looks_like_pak(start.bytes, start.size))
			return report_archive(path, fd, start, names, printer);
		mdl_header header;
		if (!read_model(path, start, &header))
			return false;
		print_row(printer, row_of(path, nullptr, header, names));
		return true;
	});
}

// Writes the flags field of the model `path`, open as `fd`, as `change`
// makes it, and gives `header` the new value. The four bytes of the field
// lie in one sector: the write happens whole or not at all. A value that
// stays is not written again. False after saying why it could not be
// written.
bool write_change(const std::string &path, int fd, const flags_change &change, mdl_header *header)
{
	const uint32_t flags = apply_change(change, header->flags);
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, flags);
	if (flags != header->flags && !write_all_at(fd, field, sizeof field, FLAG_OFFSET)) {
		complain(path, "cannot write: " + system_message());
		return false;
	}
	header->flags = flags;
	return true;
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
	mdl_header header;
	const bool changed = use_file(path, true, [&](int fd, const file_start &start) {
		if (looks_like_pak(start.bytes, start.size)) {
			complain(path, "is a PAK archive: --set changes model files only");
			return false;
		}
		return read_model(path, start, &header) && write_change(path, fd, change, &header);
	});
	if (changed)
		print_row(printer, row_of(path, nullptr, header, names));
	return changed;
}
