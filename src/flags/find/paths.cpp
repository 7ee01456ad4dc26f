#include "flags/find/paths.h"

#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/in_place.h"
#include "flags/change/pak.h"
#include "flags/change/zip.h"
#include "flags/find/folder.h"
#include "flags/find/walk.h"
#include "flags/read/file.h"
#include "flags/read/zip.h"
#include "format/pak.h"

namespace {

// What is said of a file that is no file on a disk.
const char *not_a_file(entry_kind kind)
{
	return kind == entry_kind::DEVICE ? "is a device, not a model file" :
					    "is not a regular file";
}

// Reports the file `file`, shown as `path`, opened by the caller, who
// closes it.
bool report_opened(report_run *run, const std::string &path, const opened_file &file, bool named)
{
	if (file.kind != entry_kind::FILE) {
		complain(&run->printer, path, not_a_file(file.kind));
		return false;
	}
	return report_file(run, path, file.fd, named);
}

void close_opened(opened_file *file)
{
	if (file->fd >= 0)
		close_file(file->fd);
	file->fd = -1;
}

// Changes what the file `path`, open for writing as `*file` and locked,
// holds: a model, or the members --member selects of an archive (where a
// zip archive is replaced, `*file` may be closed first: zip_change.h).
// False after saying why it could not.
bool change_file(report_run *run, const std::string &path, int *file, const flags_change &change)
{
	const int fd = *file;
	file_start start;
	if (!check_file_start(run, path, fd, &start))
		return false;
	if (looks_like_pak(start.bytes, start.size)) {
		if (!run->settings.members.empty())
			return change_pak(run, path, fd, start, change);
		complain(&run->printer, path,
		    "is a PAK archive: --set changes its models with --member");
		return false;
	}
	mdl_header header;
	if (read_mdl_header(start.bytes, start.size, &header) == header_problem::NOT_A_MODEL &&
	    is_zip(fd)) {
		if (!run->settings.members.empty())
			return change_zip(run, path, file, change);
		complain(&run->printer, path,
		    "is a zip archive: --set changes its models with --member");
		return false;
	}
	return check_model_header(run, path, nullptr, start, &header) &&
	    change_in_place(run, fd, path, nullptr, header, place_of_file(run, fd), change);
}

}  // namespace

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

bool change_and_report_path(report_run *run, const std::string &path, const flags_change &change)
{
	// The change is a critical section: the value is read, changed and
	// written under the file's lock, which another tevrin-flags --set and a
	// tevrin writing the file in place wait for. A zip archive is replaced
	// whole under its lock: the name that held the file locked may lead to
	// a new one once the lock is had, which is then opened and locked.
	static constexpr int ATTEMPTS = 16;
	opened_file file;
	std::string error;
	for (int attempt = 0;; attempt++) {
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
		lock_exclusively(file.fd);
		if (attempt + 1 == ATTEMPTS ||
		    compare_files(file.fd, path.c_str()) != file_identity::DIFFERENT)
			break;
		close_opened(&file);
	}
	const bool changed = change_file(run, path, &file.fd, change);
	const bool closed = file.fd < 0 || close_file(file.fd);
	if (changed && !closed)
		complain(&run->printer, path,
		    "changed, but closing it failed: " + system_message());
	return changed && closed;
}
