#include "flags/models.h"

#include <cerrno>
#include <new>
#include <vector>

#include "base/files.h"
#include "base/platform.h"
#include "flags/archives.h"
#include "flags/folder.h"
#include "flags/model_rows.h"
#include "flags/walk.h"
#include "format/byte_order.h"
#include "format/names.h"
#include "format/pak.h"

namespace {

// Reads the first bytes of the file `path` open as `fd`. False after
// saying why it cannot.
bool read_start(report_run *run, const std::string &path, int fd, file_start *start)
{
	const long long size = read_at(fd, start->bytes, sizeof start->bytes, 0);
	if (size < 0) {
		// A pipe swapped in for a file since the folder was listed.
		complain(&run->printer, path,
		    errno == ESPIPE ? std::string("is not a regular file") : system_message());
		return false;
	}
	start->size = static_cast<std::size_t>(size);
	return true;
}

// The model file open as `fd`, read at its own offsets.
byte_reader reader_of(int fd)
{
	return [fd](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, offset);
	};
}

// Where a model file's bytes lie: all of it, whose size --check needs.
model_place place_of_file(const report_run *run, int fd)
{
	model_place place;
	place.size = run->settings.check ? file_size(fd) : 0;
	return place;
}

// True when the first bytes are those of a zip archive's first member,
// which a broken zip that lacks its end record still has.
bool starts_as_zip(const file_start &start)
{
	return start.size >= 4 && little_endian_32(start.bytes) == 0x04034b50;
}

// Reports the model or archive `path` open as `fd`; `named` when it was
// named on the command line.
bool report_open_file(report_run *run, const std::string &path, int fd, bool named)
{
	file_start start;
	if (!read_start(run, path, fd, &start))
		return false;
	if (looks_like_pak(start.bytes, start.size))
		return report_pak(run, path, fd, start, named);
	mdl_header header;
	if (read_mdl_header(start.bytes, start.size, &header) == header_problem::NOT_A_MODEL) {
		// A zip is told by its last bytes, whatever its first.
		bool zip;
		const bool reported = report_zip(run, path, fd, named, &zip);
		if (zip)
			return reported;
		if (starts_as_zip(start)) {
			complain(&run->printer, path,
			    "broken zip archive: it has no end of its directory");
			return false;
		}
	}
	if (!read_model(run, path, nullptr, start, &header))
		return false;
	return print_model(run, path, nullptr, header, place_of_file(run, fd), reader_of(fd));
}

// What is said of a file that is no file on a disk.
const char *not_a_file(entry_kind kind)
{
	return kind == entry_kind::DEVICE ? "is a device, not a model file" :
					    "is not a regular file";
}

// Reports the file `file`, shown as `path`, opened by the caller, who
// closes it; memory that runs out is an error of this file alone.
bool report_opened(report_run *run, const std::string &path, const opened_file &file, bool named)
{
	if (file.kind != entry_kind::FILE) {
		complain(&run->printer, path, not_a_file(file.kind));
		return false;
	}
	try {
		return report_open_file(run, path, file.fd, named);
	} catch (const std::bad_alloc &) {
		complain(&run->printer, path, "out of memory");
		return false;
	}
}

void close_opened(opened_file *file)
{
	if (file->fd >= 0)
		close_file(file->fd);
	file->fd = -1;
}

// Changes the model file `path` open as `fd`, which holds its lock: the
// value is read, changed and written, and its row printed, with interrupts
// waiting from the write to the close. False after saying why it could not.
bool change_model(report_run *run, const std::string &path, int fd, const file_start &start,
    const flags_change &change)
{
	mdl_header header;
	if (!read_model(run, path, nullptr, start, &header))
		return false;
	// The four bytes of the field lie in one sector: the write happens
	// whole or not at all. A value that stays is not written again.
	const uint32_t flags = apply_change(change, header.flags);
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, flags);
	if (flags != header.flags && !write_all_at(fd, field, sizeof field, FLAG_OFFSET)) {
		complain(&run->printer, path, "cannot write: " + system_message());
		return false;
	}
	header.flags = flags;
	return print_model(run, path, nullptr, header, place_of_file(run, fd), reader_of(fd));
}

}  // namespace

bool report_file(report_run *run, const std::string &path, int fd)
{
	opened_file file;
	file.fd = fd;
	file.kind = entry_kind::FILE;
	return report_opened(run, path, file, true);
}

bool report_path(report_run *run, const std::string &path)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(nullptr, path, false, &file, &error)) {
		complain(&run->printer, path, error);
		return false;
	}
	if (file.kind != entry_kind::FOLDER) {
		const bool reported = report_opened(run, path, file, true);
		close_opened(&file);
		return reported;
	}
	folder root;
	if (!run->settings.recursive || !folder_of(&file, path, &root, &error)) {
		complain(&run->printer, path,
		    run->settings.recursive ? error :
					      "is a folder (-r reports the models below it)");
		close_opened(&file);
		return false;
	}
	bool all_good = true;
	walk_visitor visit;
	visit.file = [&](const folder &in, const std::string &name, const std::string &shown,
			 entry_kind listed) {
		opened_file found;
		if (!open_in_folder(&in, name, false, &found, &error, listed)) {
			complain(&run->printer, shown, error);
			all_good = false;
			return;
		}
		// A link to a folder is no file of the walk's.
		if (found.kind != entry_kind::FOLDER)
			all_good = report_opened(run, shown, found, false) && all_good;
		close_opened(&found);
	};
	visit.fail = [&](const std::string &folder_path, const std::string &what) {
		complain(&run->printer, folder_path, what);
		all_good = false;
	};
	walk_folder(root, path, visit);
	close_folder(&root);
	return all_good;
}

bool change_path(report_run *run, const std::string &path, const flags_change &change)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(nullptr, path, true, &file, &error)) {
		complain(&run->printer, path, error);
		return false;
	}
	if (file.kind != entry_kind::FILE) {
		complain(&run->printer, path,
		    file.kind == entry_kind::FOLDER ?
			"is a folder: --set changes model files only" :
			not_a_file(file.kind));
		close_opened(&file);
		return false;
	}
	// The change is a critical section: the value is read, changed and
	// written under the file's lock, which another tevrin-flags --set and a
	// tevrin writing the file in place wait for. From the write to the row
	// and the close, an interrupt waits, so that every change made is told.
	lock_exclusively(file.fd);
	file_start start;
	bool changed = read_start(run, path, file.fd, &start);
	mdl_header header;
	deferred_interrupts deferred{};
	bool deferring = false;
	if (changed && looks_like_pak(start.bytes, start.size)) {
		changed = !run->settings.members.empty() &&
		    change_pak(run, path, file.fd, start, change);
		if (run->settings.members.empty())
			complain(&run->printer, path,
			    "is a PAK archive: --set changes its models with --member");
	} else if (changed &&
	    read_mdl_header(start.bytes, start.size, &header) == header_problem::NOT_A_MODEL &&
	    is_zip(file.fd)) {
		complain(&run->printer, path,
		    "is a zip archive, which is read only: a deflated member cannot change in place");
		// Its members are not looked at: what --member selects is not said.
		run->said.assign(run->said.size(), true);
		changed = false;
	} else if (changed) {
		deferred = defer_interrupts();
		deferring = true;
		changed = change_model(run, path, file.fd, start, change);
	}
	const bool closed = close_file(file.fd);
	if (deferring)
		allow_interrupts(deferred);
	if (changed && !closed)
		complain(&run->printer, path,
		    "changed, but closing it failed: " + system_message());
	return changed && closed;
}

bool check_patterns(report_run *run)
{
	bool all_selected = true;
	for (std::size_t i = 0; i < run->settings.members.size(); i++)
		if (!run->selected[i] && !run->said[i]) {
			say_problem("--member '" + run->settings.members[i] +
			    "' selects no model in any archive");
			all_selected = false;
		}
	return all_selected;
}
