/*
 * Fills a quake_tree from a Quake folder on disk, then reads single files back out of it. The
 * first pass lists the root in name order, walks the wanted game folders and reads archive
 * directories and model headers as they turn up. Entries refer to each other by index into the
 * tree's vectors, so an entry is pushed before its contents are read. Later calls take such an
 * index with the same root, open the file again by path and hand its bytes to a callback; the
 * model, image and skin readers are layers over that one call.
 */
#include "flags/find/quake_folder.h"

#include <algorithm>

#include "base/platform.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/find/folder.h"
#include "flags/find/walk.h"
#include "flags/slots/read_tree.h"
#include "format/names.h"

namespace {

// Passed down through one read_quake_folder call; it owns neither the tree nor the callback, so
// both must outlive it.
struct tree_reading {
	quake_tree *tree;
	const tree_problem &problem;
};

// A file found in a folder of the tree (a game folder, or a .pk3dir at its
// top), its path inside that folder with '/' between folders.
std::string inner_path(const std::string &shown, const std::string &top)
{
	// Needs `shown` to be `top`, one separator, then the rest: with "quake/id1" and
	// "quake/id1/progs/flag.mdl", 10 characters go and "progs/flag.mdl" is left. `top` ends in an
	// entry's name, so it has no separator of its own at the end.
	std::string inner = shown.substr(top.size() + 1);
	for (char &c : inner)
		c = c == FOLDER_SEPARATOR ? '/' : c;
	return inner;
}

// Reads the archive `archive` of the tree, the file `name` of `in`, shown
// as `path`.
void read_archive(tree_reading *r, int archive, const folder *in, const std::string &name,
    const std::string &path, entry_kind listed)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(in, name, false, &file, &error, listed)) {
		// The archive is already in the tree and stays there with its problem noted, so indexes
		// handed out earlier remain right.
		r->tree->archives[archive].problem = error;
		r->problem(path, error);
		return;
	}
	// Opening can succeed on something that is no regular file, so the descriptor is closed below
	// on both branches.
	if (file.kind != entry_kind::FILE) {
		r->tree->archives[archive].problem = "is not a regular file";
		r->problem(path, "is not a regular file");
	} else {
		read_tree_archive(r->tree, archive, file.fd, path, r->problem);
	}
	close_file(file.fd);
}

// Reads the header of the loose model `file`, the file `name` of `in`.
void read_loose_header(tree_reading *r, int file, const folder &in, const std::string &name,
    const std::string &path, entry_kind listed)
{
	opened_file opened;
	std::string error;
	if (!open_in_folder(&in, name, false, &opened, &error, listed)) {
		r->problem(path, error);
		return;
	}
	if (opened.kind == entry_kind::FILE)
		read_tree_header(r->tree, file, opened.fd, path, r->problem);
	close_file(opened.fd);
}

// Walks the game folder `folder` of the tree, open as `open`, shown as
// `path`.
void read_game_folder(tree_reading *r, int folder, const struct folder &open,
    const std::string &path)
{
	// The vectors in the tree grow during the walk, which can move their elements; hold indexes
	// across a push, not pointers or references to elements.
	quake_tree &tree = *r->tree;
	// The .pk3dir folders at its top, read as archives, by name, each made
	// when its first file is found.
	std::vector<std::pair<std::string, int>> folder_archives;
	// Gives the index in tree.archives for a folder name, adding the archive on first use. The
	// list lives for one game folder, so equal names in two game folders make two archives.
	const auto folder_archive = [&](const std::string &name) {
		for (const auto &[archive_name, archive] : folder_archives)
			if (archive_name == name)
				return archive;
		tree_archive a;
		a.name = name;
		a.folder = folder;
		a.kind = archive_kind::FOLDER;
		tree.archives.push_back(a);
		folder_archives.push_back({ name, static_cast<int>(tree.archives.size() - 1) });
		return folder_archives.back().second;
	};
	walk_visitor visit;
	// Sees the bare name without its depth, so archives deeper down pass here too and are sorted
	// out in `file`.
	visit.takes = [](const std::string &name) {
		return is_tree_file_name(name) || is_tree_archive_name(name);
	};
	visit.file = [&](const struct folder &in, const std::string &name, const std::string &shown,
			 entry_kind listed) {
		const std::string inner = inner_path(shown, path);
		const bool top = inner.find('/') == std::string::npos;
		if (top && is_tree_archive_name(name)) {
			tree_archive a;
			a.name = name;
			a.folder = folder;
			a.kind = ends_with_ignoring_case(name, PAK_ENDING) ? archive_kind::PAK :
									     archive_kind::ZIP;
			tree.archives.push_back(a);
			read_archive(r, static_cast<int>(tree.archives.size() - 1), &in, name,
			    shown, listed);
			return;
		}
		// Drops archives below the top of the game folder, which `takes` let through.
		if (!is_tree_file_name(name))
			return;
		tree_file f;
		f.folder = folder;
		f.name = inner;
		// A file of a .pk3dir at the top is that archive's.
		const std::size_t slash = inner.find('/');
		// For "a.pk3dir/progs/flag.mdl" the slash is at 8: the archive is "a.pk3dir" and the
		// file's name in it "progs/flag.mdl". Only the first folder of the path is tested, so a
		// .pk3dir deeper down is an ordinary folder.
		if (slash != std::string::npos &&
		    is_tree_archive_folder_name(std::string_view(inner).substr(0, slash))) {
			f.archive = folder_archive(inner.substr(0, slash));
			f.name = inner.substr(slash + 1);
		}
		// Compared after the .pk3dir prefix is taken off, so the whole path within the archive or
		// game folder must match.
		if (equal_ignoring_case(f.name, REGISTERED_FILE)) {
			if (f.archive >= 0)
				tree.archives[f.archive].registered = true;
			else
				tree.folders[folder].registered = true;
		}
		tree.files.push_back(std::move(f));
		// `f` has been moved from by now, hence `name`; the file just pushed is the last one.
		if (is_tree_model_name(name))
			read_loose_header(r, static_cast<int>(tree.files.size() - 1), in, name,
			    shown, listed);
	};
	visit.fail = [&](const std::string &where, const std::string &what) {
		r->problem(where, what);
	};
	walk_folder(open, path, visit);
}

bool named_among(const std::vector<std::string> &names, const std::string &name)
{
	return std::any_of(names.begin(), names.end(),
	    [&](const std::string &n) { return equal_ignoring_case(n, name); });
}

std::string joined(const std::string &root, const std::string &name)
{
	std::string path = root;
	append_to_path(&path, name);
	return path;
}

}  // namespace

bool read_quake_folder(const std::string &root, const std::vector<std::string> &games,
    const std::vector<std::string> &archives, quake_tree *tree, const tree_problem &problem,
    std::string *error)
{
	tree_reading r{ tree, problem };
	opened_file file;
	if (!open_in_folder(nullptr, root, false, &file, error))
		return false;
	if (file.kind != entry_kind::FOLDER) {
		close_file(file.fd);
		*error = "is not a folder (--slots takes the folder that holds id1 or data1)";
		return false;
	}
	folder top;
	if (!folder_of(&file, root, &top, error))
		return false;
	std::vector<folder_entry> entries;
	if (!read_folder(top, &entries, error)) {
		close_folder(&top);
		return false;
	}
	// The system's listing has no order to rely on; sorting by bytes gives the tree the same order
	// on each run.
	std::sort(entries.begin(), entries.end(),
	    [](const folder_entry &a, const folder_entry &b) { return a.name < b.name; });
	for (const folder_entry &e : entries) {
		const std::string path = joined(root, e.name);
		if (e.kind == entry_kind::FOLDER && named_among(games, e.name)) {
			folder game;
			bool linked = false;
			std::string why;
			if (!open_folder(&top, e.name, path, &game, &linked, &why)) {
				problem(path,
				    linked ? "is a link to a folder, which is not followed" : why);
				continue;
			}
			// Added only once the folder is open, so one that cannot be opened is reported and
			// leaves no entry.
			tree->folders.push_back({ e.name, false });
			read_game_folder(&r, static_cast<int>(tree->folders.size() - 1), game,
			    path);
			close_folder(&game);
		} else if (e.kind != entry_kind::FOLDER && named_among(archives, e.name)) {
			// `folder` keeps its initial value, as this archive lies beside the game folders and
			// not in one.
			tree_archive a;
			a.name = e.name;
			a.kind = ends_with_ignoring_case(e.name, PAK_ENDING) ? archive_kind::PAK :
									       archive_kind::ZIP;
			tree->archives.push_back(a);
			read_archive(&r, static_cast<int>(tree->archives.size() - 1), &top, e.name,
			    path, e.kind);
		}
	}
	close_folder(&top);
	return true;
}

bool read_tree_file(const std::string &root, const quake_tree &tree, int file,
    const file_use_of_tree &use, const tree_problem &problem)
{
	const std::string path = path_of(tree, file, root, FOLDER_SEPARATOR);
	opened_file opened;
	std::string error;
	if (!open_in_folder(nullptr, path, false, &opened, &error)) {
		problem(path, error);
		return false;
	}
	const bool read_it = opened.kind == entry_kind::FILE &&
	    read_in_tree(tree, file, opened.fd, shown_path(tree, file, root, FOLDER_SEPARATOR), use,
		problem);
	close_file(opened.fd);
	return read_it;
}

bool read_tree_model(const std::string &root, const quake_tree &tree, int file,
    const model_use &use, const tree_problem &problem)
{
	bool model = false;
	// The callback runs before read_tree_file returns, and && evaluates `model` after it, so the
	// result needs both a readable file and a good header.
	return read_tree_file(
		   root, tree, file,
		   [&](const byte_reader &read, long long size) {
			   unsigned char bytes[FIRST_BYTES_MOST];
			   const long long n = read(bytes, sizeof bytes, 0);
			   mdl_header header;
			   // A negative count is a failed read and must be ruled out before the cast, which
			   // would turn it into a huge size. A short file gives a smaller `n`, and only that
			   // many bytes are looked at.
			   if (n >= 0 &&
			       read_mdl_header(bytes, static_cast<std::size_t>(n), &header) ==
				   header_problem::NONE) {
				   use(read, size, header);
				   model = true;
			   }
		   },
		   problem) &&
	    model;
}

bool read_image_alpha(const std::string &root, const quake_tree &tree, int file,
    const tree_problem &problem)
{
	// Stays false when the file cannot be read, so the caller learns of that only through
	// `problem`.
	bool alpha = false;
	read_tree_file(
	    root, tree, file,
	    [&](const byte_reader &read, long long) {
		    alpha = alpha_of(read, tree.files[file].name);
	    },
	    problem);
	return alpha;
}

skin_layout read_skin_layout(const std::string &root, const quake_tree &tree, int file,
    const tree_problem &problem)
{
	// Returned as constructed when the file cannot be read or its header is refused, since the
	// callback then does not run.
	skin_layout layout;
	read_tree_model(
	    root, tree, file,
	    [&](const byte_reader &read, long long size, const mdl_header &header) {
		    layout = skin_layout_of(read, size, header);
	    },
	    problem);
	return layout;
}
