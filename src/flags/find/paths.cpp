#include "flags/find/paths.h"

#include "base/platform.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/in_place.h"
#include "flags/change/pak.h"
#include "flags/change/zip.h"
#include "flags/find/folder.h"
#include "flags/find/walk.h"
#include "flags/read/file.h"
#include "flags/read/reads.h"
#include "flags/read/zip.h"
#include "flags/run/patterns.h"
#include "format/pak.h"
#include "format/studio.h"

namespace {

// What is said of a file that is no file on a disk, a folder where one is
// not taken, or nothing, for a file on a disk.
const char *refusal_of(entry_kind kind, const char *folder_refusal)
{
	switch (kind) {
	case entry_kind::FILE:
		return nullptr;
	case entry_kind::FOLDER:
		return folder_refusal;
	case entry_kind::DEVICE:
		return "is a device, not a model file";
	default:
		return "is not a regular file";
	}
}

void close_opened(opened_file *file)
{
	if (file->fd >= 0)
		close_file(file->fd);
	file->fd = -1;
}

// Reports the file `name` of the folder `in` (or the path `name` where
// `in` is null), shown as `path`: opened here and closed. A folder found in
// a walk (a link to one) is passed over; a folder named is `folder`'s to
// report, which is given it open where it is given.
bool report_named(report_run *run, const folder *in, const std::string &name,
    const std::string &path, entry_kind listed, opened_file *folder)
{
	opened_file file;
	std::string error;
	const bool opened = open_in_folder(in, name, false, &file, &error, listed);
	const char *refusal = opened ? refusal_of(file.kind, nullptr) : nullptr;
	bool good = opened && (refusal == nullptr || file.kind == entry_kind::FOLDER);
	if (!opened)
		tell_problem(run, path, nullptr, error);
	else if (refusal != nullptr && file.kind != entry_kind::FOLDER)
		tell_problem(run, path, nullptr, refusal);
	else if (file.kind == entry_kind::FILE)
		good = report_file(run, path, file.fd, in == nullptr);
	if (good && file.kind == entry_kind::FOLDER && folder != nullptr) {
		*folder = file;
		file.fd = -1;
	}
	close_opened(&file);
	return good;
}

// Reports every model and archive below the folder `path`, open as `file`.
bool report_folder(report_run *run, const std::string &path, opened_file *file)
{
	folder root;
	std::string error;
	const bool walkable = run->settings.recursive && folder_of(file, path, &root, &error);
	if (!walkable) {
		tell_problem(run, path, nullptr,
		    run->settings.recursive ? error :
					      "is a folder (-r reports the models below it)");
		close_opened(file);
		return false;
	}
	bool all_good = true;
	walk_visitor visit;
	visit.file = [&](const folder &in, const std::string &name, const std::string &shown,
			 entry_kind listed) {
		all_good = report_named(run, &in, name, shown, listed, nullptr) && all_good;
	};
	visit.fail = [&](const std::string &folder_path, const std::string &what) {
		tell_problem(run, folder_path, nullptr, what);
		all_good = false;
	};
	walk_folder(root, path, visit);
	close_folder(&root);
	return all_good;
}

// Changes what the file `path`, open for writing as `*file` and locked,
// holds: a model, or the members --member selects of an archive (where a
// zip archive is replaced, `*file` may be closed first: change/zip.h).
// False after telling the run why it could not.
bool change_file(report_run *run, const std::string &path, int *file, const set_change &change)
{
	const int fd = *file;
	const bool selecting = !run->settings.members.empty();
	file_start start;
	mdl_header header;
	if (!check_file_start(run, path, fd, &start))
		return false;
	read_watch watch;
	const bool pak = looks_like_pak(start.bytes, start.size);
	const bool zip = !pak &&
	    read_mdl_header(start.bytes, start.size, &header) == header_problem::NOT_A_MODEL &&
	    is_zip(watched_reader(fd, &watch), file_size(fd));
	if (watch.failed) {
		tell_problem(run, path, nullptr, watch.error);
		excuse_patterns(run);
		return false;
	}
	if ((pak || zip) && !selecting) {
		tell_problem(run, path, nullptr,
		    pak ? "is a PAK archive: --set changes its models with --member" :
			  "is a zip archive: --set changes its models with --member");
		return false;
	}
	if (pak)
		return change_and_report_pak(run, path, fd, start, change);
	if (zip)
		return change_and_report_zip(run, path, file, change);
	if (!check_model_header(run, path, nullptr, start, &header))
		return false;
	// A studio model's textures in its texture file change there, open
	// and locked as the model is.
	texture_home home;
	const bool apart = change.textures && header.known->studio &&
	    header.studio.texture_count == 0;
	if (apart)
		home.name = find_texture_file(path, [&](const std::string &name) {
			opened_file texture_file;
			std::string error;
			if (!open_in_folder(nullptr, name, true, &texture_file, &error))
				return false;
			if (texture_file.kind == entry_kind::FILE) {
				home.fd = texture_file.fd;
				return true;
			}
			close_opened(&texture_file);
			return false;
		});
	if (home.fd >= 0) {
		lock_exclusively(home.fd);
		home.place.size = file_size(home.fd);
	}
	// A format whose layout a change checks against its size is sized.
	model_place place;
	const bool changed = check_place_of_file(run, path, fd, &place,
				 !header.known->alias && !header.known->studio) &&
	    change_and_report_in_place(run, fd, path, nullptr, header, place, change,
		home.fd >= 0 ? &home : nullptr, &run->open_beside);
	if (home.fd >= 0)
		close_file(home.fd);
	return changed;
}

}  // namespace

bool open_file_beside(const std::string &path, const file_use &use)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(nullptr, path, false, &file, &error))
		return false;
	const bool found = file.kind == entry_kind::FILE;
	if (found)
		use(file_reader(file.fd), file_size(file.fd));
	close_opened(&file);
	return found;
}

bool report_path(report_run *run, const std::string &path)
{
	// A folder named comes back open (on Windows, known by its path alone,
	// with no descriptor), for the walk.
	opened_file folder;
	const bool reported = report_named(run, nullptr, path, path, entry_kind::UNKNOWN, &folder);
	return folder.kind == entry_kind::FOLDER ? report_folder(run, path, &folder) : reported;
}

bool change_and_report_path(report_run *run, const std::string &path, const set_change &change)
{
	// The change is a critical section: the value is read, changed and
	// written under the file's lock, which another tevrin-flags --set and a
	// tevrin writing the file in place wait for. A zip archive is replaced
	// whole under its lock: the name that held the file locked may lead to
	// a new one once the lock is had, which is then opened and locked.
	static constexpr int ATTEMPTS = 16;
	opened_file file;
	std::string error;
	const char *refusal = nullptr;
	bool opened = false;
	for (int attempt = 0; attempt < ATTEMPTS && refusal == nullptr; attempt++) {
		close_opened(&file);
		opened = open_in_folder(nullptr, path, true, &file, &error);
		refusal = opened ?
		    refusal_of(file.kind, "is a folder: --set changes model files only") :
		    nullptr;
		if (!opened || refusal != nullptr)
			break;
		lock_exclusively(file.fd);
		if (compare_files(file.fd, path.c_str()) != file_identity::DIFFERENT)
			break;
	}
	if (!opened || refusal != nullptr) {
		tell_problem(run, path, nullptr, opened ? refusal : error);
		close_opened(&file);
		return false;
	}
	const bool changed = change_file(run, path, &file.fd, change);
	const bool closed = file.fd < 0 || close_file(file.fd);
	if (changed && !closed)
		tell_system_problem(run, path, nullptr,
		    "changed, but closing it failed: ", system_message());
	return changed && closed;
}
