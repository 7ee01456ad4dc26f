#include "flags/models.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/files.h"
#include "base/platform.h"
#include "flags/folder.h"
#include "flags/walk.h"
#include "format/byte_order.h"
#include "format/names.h"
#include "format/pak.h"
#include "format/skins.h"

namespace {

// A PAK directory is read this much at a time: 1024 entries.
constexpr std::size_t DIRECTORY_BLOCK = 1024 * PAK_ENTRY_SIZE;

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
	case header_problem::QTEST:
		return "QTest model: no flags field";
	case header_problem::HALF_LIFE:
		return "Half-Life model: its flags are at offset 136";
	case header_problem::NONE:
		break;
	}
	return "";
}

// The row of a model whose header has been read.
model_row row_of(std::string_view file, const std::string_view *member, const mdl_header &header,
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

// Reads the first bytes of the file `path` open as `fd`. False after
// saying why it cannot.
bool read_start(row_printer *printer, const std::string &path, int fd, file_start *start)
{
	const long long size = read_at(fd, start->bytes, sizeof start->bytes, 0);
	if (size < 0) {
		complain(printer, path, system_message());
		return false;
	}
	start->size = static_cast<std::size_t>(size);
	return true;
}

// The name a message gives a model: FILE, or ARCHIVE:MEMBER.
std::string shown_name(std::string_view file, const std::string_view *member)
{
	std::string shown(file);
	if (member != nullptr)
		shown.append(":").append(*member);
	return shown;
}

// The header of the model `member` of `file` (or of the file, when
// `member` is null), from its first bytes. False after saying why it is no
// model.
bool read_model(row_printer *printer, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header)
{
	const header_problem problem = read_mdl_header(start.bytes, start.size, header);
	if (problem != header_problem::NONE)
		complain(printer, shown_name(file, member), problem_text(problem, *header));
	return problem == header_problem::NONE;
}

// The notes of a model whose header was read, with its skins read by
// `read` within its `size` bytes, kept as `settings` asks. False when the
// notes make it a failure (--strict).
bool check_model(const report_settings &settings, const mdl_header &header, game names,
    long long size, const model_reader &read, std::vector<check_note> *notes)
{
	skin_census skins;
	const skins_problem problem = census_of_skins(header, size, read, &skins);
	*notes = notes_for(header, names, problem, skins);
	if (settings.one_engine)
		std::erase_if(*notes,
		    [&](const check_note &note) { return (note.engines & set_of(settings.only)) == 0; });
	return !settings.strict || notes->empty();
}

// Prints the row of a model, with its notes when --check asks for them.
// False when the notes make it a failure.
bool print_model(row_printer *printer, const report_settings &settings, model_row row,
    long long size, const model_reader &read)
{
	std::vector<check_note> notes;
	bool good = true;
	if (settings.check) {
		good = check_model(settings, row.header, row.names, size, read, &notes);
		row.notes = &notes;
	}
	print_row(printer, row);
	return good;
}

// Reads `length` bytes of the directory of the archive `path`, from
// `offset`, into `block`. False after saying why it cannot: the system's
// message, or that the archive ends before them.
bool read_block(row_printer *printer, const std::string &path, int fd, unsigned char *block,
    std::size_t length, long long offset)
{
	const long long n = read_at(fd, block, length, offset);
	if (n == static_cast<long long>(length))
		return true;
	complain(printer, path, n < 0 ? system_message() : "ends before its directory");
	return false;
}

// Reports the model `member` of the archive `path` open as `fd`: one
// positioned read of its header.
bool report_member(row_printer *printer, const std::string &path, int fd, const pak_member &member,
    const report_settings &settings)
{
	file_start start;
	start.size = std::min<std::size_t>(member.length, sizeof start.bytes);
	const long long n = read_at(fd, start.bytes, start.size, member.offset);
	if (n != static_cast<long long>(start.size)) {
		if (n < 0)
			complain(printer, shown_name(path, &member.name), system_message());
		else
			complain(printer, path, "ends inside member " + std::string(member.name));
		return false;
	}
	mdl_header header;
	if (!read_model(printer, path, &member.name, start, &header))
		return false;
	// Inside the member, and no further.
	const model_reader read = [&](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, member.offset + offset);
	};
	return print_model(printer, settings, row_of(path, &member.name, header, settings.names),
	    member.length, read);
}

// Reports every model of the archive `path` open as `fd`, whose first
// bytes are `start`. Every entry of its directory is checked first, a block
// at a time, and only then are the models reported, each by one positioned
// read of its header: a bad directory gives its error and no row, in the
// memory of one block whatever length the archive claims for it.
bool report_archive(row_printer *printer, const std::string &path, int fd, const file_start &start,
    const report_settings &settings)
{
	std::string error;
	uint32_t offset, length;
	const long long archive_size = file_size(fd);
	if (archive_size < 0) {
		complain(printer, path, system_message());
		return false;
	}
	if (!read_pak_header(start.bytes, start.size, archive_size, &offset, &length, &error)) {
		complain(printer, path, error);
		return false;
	}
	std::vector<unsigned char> block(std::min<std::size_t>(length, DIRECTORY_BLOCK));
	std::vector<pak_member> members;
	const bool one_block = length <= DIRECTORY_BLOCK;
	for (uint32_t at = 0; at < length; at += static_cast<uint32_t>(block.size())) {
		const std::size_t n = std::min<std::size_t>(block.size(), length - at);
		if (!read_block(printer, path, fd, block.data(), n, offset + at))
			return false;
		if (!read_pak_directory(block.data(), n, archive_size, &members, &error,
			at / PAK_ENTRY_SIZE + 1)) {
			complain(printer, path, error);
			return false;
		}
	}
	bool all_good = true;
	for (uint32_t at = 0; at < length; at += static_cast<uint32_t>(block.size())) {
		const std::size_t n = std::min<std::size_t>(block.size(), length - at);
		if (!one_block) {
			if (!read_block(printer, path, fd, block.data(), n, offset + at))
				return false;
			// Checked before; the archive may have changed since.
			if (!read_pak_directory(block.data(), n, archive_size, &members, &error,
				at / PAK_ENTRY_SIZE + 1)) {
				complain(printer, path, error);
				return false;
			}
		}
		for (const pak_member &member : members)
			if (ends_with_ignoring_case(member.name, ".mdl"))
				all_good = report_member(printer, path, fd, member, settings) &&
				    all_good;
	}
	return all_good;
}

// The model file open as `fd`, read within its size.
model_reader reader_of(int fd)
{
	return [fd](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, offset);
	};
}

// Reports the model or archive `path` open as `fd`.
bool report_open_file(row_printer *printer, const std::string &path, int fd,
    const report_settings &settings)
{
	file_start start;
	if (!read_start(printer, path, fd, &start))
		return false;
	if (looks_like_pak(start.bytes, start.size))
		return report_archive(printer, path, fd, start, settings);
	mdl_header header;
	if (!read_model(printer, path, nullptr, start, &header))
		return false;
	return print_model(printer, settings, row_of(path, nullptr, header, settings.names),
	    settings.check ? file_size(fd) : 0, reader_of(fd));
}

// What is said of a file that is no file on a disk.
const char *not_a_file(entry_kind kind)
{
	return kind == entry_kind::DEVICE ? "is a device, not a model file" :
					    "is not a regular file";
}

// Reports the file `file`, shown as `path`, opened by the caller, who
// closes it; memory that runs out is an error of this file alone.
bool report_opened(row_printer *printer, const std::string &path, const opened_file &file,
    const report_settings &settings)
{
	if (file.kind != entry_kind::FILE) {
		complain(printer, path, not_a_file(file.kind));
		return false;
	}
	try {
		return report_open_file(printer, path, file.fd, settings);
	} catch (const std::bad_alloc &) {
		complain(printer, path, "out of memory");
		return false;
	}
}

void close_opened(opened_file *file)
{
	if (file->fd >= 0)
		close_file(file->fd);
	file->fd = -1;
}

}  // namespace

bool report_path(const std::string &path, const report_settings &settings, row_printer *printer)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(nullptr, path, false, &file, &error)) {
		complain(printer, path, error);
		return false;
	}
	if (file.kind != entry_kind::FOLDER) {
		const bool reported = report_opened(printer, path, file, settings);
		close_opened(&file);
		return reported;
	}
	folder root;
	if (!settings.recursive || !folder_of(&file, path, &root, &error)) {
		complain(printer, path,
		    settings.recursive ? error : "is a folder (-r reports the models below it)");
		close_opened(&file);
		return false;
	}
	bool all_good = true;
	walk_visitor visit;
	visit.file = [&](const folder &in, const std::string &name, const std::string &shown) {
		opened_file found;
		if (!open_in_folder(&in, name, false, &found, &error)) {
			complain(printer, shown, error);
			all_good = false;
			return;
		}
		// A link to a folder is no file of the walk's.
		if (found.kind != entry_kind::FOLDER)
			all_good = report_opened(printer, shown, found, settings) && all_good;
		close_opened(&found);
	};
	visit.fail = [&](const std::string &folder_path, const std::string &what) {
		complain(printer, folder_path, what);
		all_good = false;
	};
	walk_folder(root, path, visit);
	close_folder(&root);
	return all_good;
}

bool change_path(const std::string &path, const report_settings &settings,
    const flags_change &change, row_printer *printer)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(nullptr, path, true, &file, &error)) {
		complain(printer, path, error);
		return false;
	}
	if (file.kind != entry_kind::FILE) {
		complain(printer, path,
		    file.kind == entry_kind::FOLDER ?
			"is a folder: --set changes model files only" :
			not_a_file(file.kind));
		close_opened(&file);
		return false;
	}
	// The change is a critical section: the value is read, changed and
	// written under the file's lock, which another tevrin-flags --set and a
	// tevrin writing the file in place wait for.
	lock_exclusively(file.fd);
	file_start start;
	mdl_header header;
	bool model = read_start(printer, path, file.fd, &start);
	if (model && looks_like_pak(start.bytes, start.size)) {
		complain(printer, path, "is a PAK archive: --set changes model files only");
		model = false;
	}
	model = model && read_model(printer, path, nullptr, start, &header);
	// From the write to the row and the close, an interrupt waits, so that
	// every change made is told. The four bytes of the field lie in one
	// sector: the write happens whole or not at all. A value that stays is
	// not written again.
	const deferred_interrupts deferred = defer_interrupts();
	bool changed = false;
	if (model) {
		const uint32_t flags = apply_change(change, header.flags);
		unsigned char field[FLAGS_FIELD_SIZE];
		put_little_endian_32(field, flags);
		changed = flags == header.flags ||
		    write_all_at(file.fd, field, sizeof field, FLAG_OFFSET);
		if (!changed)
			complain(printer, path, "cannot write: " + system_message());
		header.flags = flags;
	}
	bool good = true;
	if (changed)
		good = print_model(printer, settings, row_of(path, nullptr, header, settings.names),
		    settings.check ? file_size(file.fd) : 0, reader_of(file.fd));
	const bool closed = close_file(file.fd);
	allow_interrupts(deferred);
	if (changed && !closed)
		complain(printer, path, "changed, but closing it failed: " + system_message());
	return changed && closed && good;
}
