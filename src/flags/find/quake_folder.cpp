#include "flags/find/quake_folder.h"

#include <algorithm>

#include "base/platform.h"
#include "base/read_at.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/find/folder.h"
#include "flags/find/walk.h"
#include "flags/read/model.h"
#include "flags/read/pak.h"
#include "flags/read/reads.h"
#include "flags/read/zip.h"
#include "flags/read/zip_member.h"
#include "format/image.h"
#include "format/names.h"
#include "format/pak.h"
#include "format/skins.h"
#include "format/zip.h"

namespace {

copy_header header_of(const unsigned char *bytes, std::size_t size)
{
	mdl_header h;
	copy_header c;
	c.read = true;
	c.problem = read_mdl_header(bytes, size, &h);
	c.format = h.known;
	c.flagless = h.flagless;
	c.flags = h.flags;
	c.skins = h.skin_count;
	return c;
}

// A file found in a folder of the tree (a game folder, or a .pk3dir at its
// top), its path inside that folder with '/' between folders.
std::string inner_path(const std::string &shown, const std::string &top)
{
	std::string inner = shown.substr(top.size() + 1);
	for (char &c : inner)
		c = c == FOLDER_SEPARATOR ? '/' : c;
	return inner;
}

struct tree_reading {
	quake_tree *tree;
	const tree_problem &problem;
};

zip_member member_of(const tree_file &f)
{
	zip_member m{};
	m.name = f.name;
	m.flags = f.zip_flags;
	m.method = f.method;
	m.crc = f.crc;
	m.compressed = f.length;
	m.uncompressed = f.uncompressed;
	m.local_offset = f.offset;
	return m;
}

// Reads the directory of the PAK `archive`, open as `fd`, into the tree,
// and the header of each model in it.
void read_pak(tree_reading *r, int archive, int fd, const std::string &path)
{
	quake_tree &tree = *r->tree;
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	file_start start;
	start.size = static_cast<std::size_t>(
	    std::max<long long>(0, read(start.bytes, sizeof start.bytes, 0)));
	tree_archive &a = tree.archives[archive];
	if (!looks_like_pak(start.bytes, start.size)) {
		a.problem = watch.failed ? watch.error : "not a PAK archive";
		r->problem(path, a.problem);
		return;
	}
	pak_layout layout;
	std::string error;
	const std::size_t first = tree.files.size();
	std::size_t members = 0;
	const bool walked = walk_pak(
	    fd, read, start, nullptr,
	    [&](const pak_member &m) {
		    members++;
		    if (equal_ignoring_case(m.name, REGISTERED_FILE))
			    a.registered = true;
		    if (is_tree_file_name(m.name)) {
			    tree_file f;
			    f.name = std::string(m.name);
			    f.folder = a.folder;
			    f.archive = archive;
			    f.offset = m.offset;
			    f.length = m.length;
			    tree.files.push_back(std::move(f));
		    }
		    return true;
	    },
	    &layout, &error);
	if (!walked || watch.failed) {
		tree.files.resize(first);
		a.problem = watch.failed ? watch.error : error;
		r->problem(path, a.problem);
		return;
	}
	a.empty = members == 0;
	for (std::size_t i = first; i < tree.files.size(); i++) {
		tree_file &f = tree.files[i];
		if (!is_tree_model_name(f.name))
			continue;
		unsigned char bytes[FIRST_BYTES_MOST];
		const std::size_t want = std::min<std::size_t>(sizeof bytes, f.length);
		const long long n = read(bytes, want, static_cast<long long>(f.offset));
		if (n >= 0)
			f.header = header_of(bytes, static_cast<std::size_t>(n));
	}
	if (watch.failed) {
		a.problem = watch.error;
		r->problem(path, a.problem);
	}
}

// Reads the central directory of the zip `archive`, open as `fd`, into
// the tree, and the header of each model in it.
void read_zip(tree_reading *r, int archive, int fd, const std::string &path)
{
	quake_tree &tree = *r->tree;
	tree_archive &a = tree.archives[archive];
	const long long size = file_size(fd);
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	zip_directory directory;
	std::string error;
	const zip_end end = size < 0 ? zip_end::BROKEN : find_end(read, size, &directory, &error);
	if (end != zip_end::FOUND) {
		a.problem = watch.failed ? watch.error :
		    end == zip_end::NONE ? "not a zip archive" :
		    !error.empty()       ? error :
					   system_message();
		r->problem(path, a.problem);
		return;
	}
	const std::size_t first = tree.files.size();
	const bool walked = for_each_zip_entry(
	    read, directory, size,
	    [&](const zip_member &m, const unsigned char *, std::size_t) {
		    if (equal_ignoring_case(m.name, REGISTERED_FILE))
			    a.registered = true;
		    if (is_tree_file_name(m.name)) {
			    tree_file f;
			    f.name = std::string(m.name);
			    f.folder = a.folder;
			    f.archive = archive;
			    f.offset = m.local_offset;
			    f.length = m.compressed;
			    f.uncompressed = m.uncompressed;
			    f.crc = m.crc;
			    f.method = m.method;
			    f.zip_flags = m.flags;
			    tree.files.push_back(std::move(f));
		    }
		    return !watch.failed;
	    },
	    &error);
	if (!walked || watch.failed) {
		tree.files.resize(first);
		a.problem = watch.failed ? watch.error : error;
		r->problem(path, a.problem);
		return;
	}
	zip_reading reading;
	for (std::size_t i = first; i < tree.files.size(); i++) {
		tree_file &f = tree.files[i];
		if (!is_tree_model_name(f.name))
			continue;
		byte_reader model;
		model_place place;
		if (!read_zip_model(read, size, member_of(f), &reading, &model, &place, &error)) {
			r->problem(path + ":" + f.name, error);
			continue;
		}
		unsigned char bytes[FIRST_BYTES_MOST];
		const long long n = model(bytes, sizeof bytes, 0);
		if (n >= 0)
			f.header = header_of(bytes, static_cast<std::size_t>(n));
		else if (n == READ_CORRUPT)
			r->problem(path + ":" + f.name, "its deflated data is corrupt");
	}
	if (watch.failed) {
		a.problem = watch.error;
		r->problem(path, a.problem);
	}
}

// Reads the archive `archive` of the tree, the file `name` of `in`, shown
// as `path`.
void read_archive(tree_reading *r, int archive, const folder *in, const std::string &name,
    const std::string &path, entry_kind listed)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(in, name, false, &file, &error, listed)) {
		r->tree->archives[archive].problem = error;
		r->problem(path, error);
		return;
	}
	if (file.kind != entry_kind::FILE) {
		r->tree->archives[archive].problem = "is not a regular file";
		r->problem(path, "is not a regular file");
	} else if (r->tree->archives[archive].kind == archive_kind::PAK) {
		read_pak(r, archive, file.fd, path);
	} else {
		read_zip(r, archive, file.fd, path);
	}
	close_file(file.fd);
}

// Reads the header of the loose model `f`, the file `name` of `in`.
void read_loose_header(tree_reading *r, tree_file *f, const folder &in, const std::string &name,
    const std::string &path, entry_kind listed)
{
	opened_file file;
	std::string error;
	if (!open_in_folder(&in, name, false, &file, &error, listed)) {
		r->problem(path, error);
		return;
	}
	if (file.kind == entry_kind::FILE) {
		unsigned char bytes[FIRST_BYTES_MOST];
		const long long n = read_at(file.fd, bytes, sizeof bytes, 0);
		if (n >= 0)
			f->header = header_of(bytes, static_cast<std::size_t>(n));
		else
			r->problem(path, system_message());
	}
	close_file(file.fd);
}

// Walks the game folder `folder` of the tree, open as `open`, shown as
// `path`.
void read_game_folder(tree_reading *r, int folder, const struct folder &open,
    const std::string &path)
{
	quake_tree &tree = *r->tree;
	// The .pk3dir folders at its top, read as archives, by name, each made
	// when its first file is found.
	std::vector<std::pair<std::string, int>> folder_archives;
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
		if (!is_tree_file_name(name))
			return;
		tree_file f;
		f.folder = folder;
		f.name = inner;
		// A file of a .pk3dir at the top is that archive's.
		const std::size_t slash = inner.find('/');
		if (slash != std::string::npos &&
		    is_tree_archive_folder_name(std::string_view(inner).substr(0, slash))) {
			f.archive = folder_archive(inner.substr(0, slash));
			f.name = inner.substr(slash + 1);
		}
		if (equal_ignoring_case(f.name, REGISTERED_FILE)) {
			if (f.archive >= 0)
				tree.archives[f.archive].registered = true;
			else
				tree.folders[folder].registered = true;
		}
		if (is_tree_model_name(name))
			read_loose_header(r, &f, in, name, shown, listed);
		tree.files.push_back(std::move(f));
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
			tree->folders.push_back({ e.name, false });
			read_game_folder(&r, static_cast<int>(tree->folders.size() - 1), game,
			    path);
			close_folder(&game);
		} else if (e.kind != entry_kind::FOLDER && named_among(archives, e.name)) {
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
	const tree_file &f = tree.files[file];
	const bool member = f.archive >= 0 && tree.archives[f.archive].kind != archive_kind::FOLDER;
	const std::string path = path_of(tree, file, root, FOLDER_SEPARATOR);
	opened_file opened;
	std::string error;
	if (!open_in_folder(nullptr, path, false, &opened, &error)) {
		problem(path, error);
		return false;
	}
	bool read_it = false;
	if (opened.kind == entry_kind::FILE) {
		const long long size = file_size(opened.fd);
		read_watch watch;
		const byte_reader whole = watched_reader(opened.fd, &watch);
		zip_reading reading;
		if (member && tree.archives[f.archive].kind == archive_kind::PAK) {
			const pak_member m{ f.name, static_cast<uint32_t>(f.offset),
				static_cast<uint32_t>(f.length) };
			use(pak_member_reader(whole, m), static_cast<long long>(f.length));
			read_it = true;
		} else if (member) {
			model_place place;
			byte_reader model;
			if (read_zip_model(whole, size, member_of(f), &reading, &model, &place,
				&error)) {
				use(model, place.size);
				read_it = true;
			} else {
				problem(shown_path(tree, file, root, FOLDER_SEPARATOR), error);
			}
		} else {
			use(whole, size);
			read_it = true;
		}
		if (watch.failed) {
			problem(path, watch.error);
			read_it = false;
		}
	}
	close_file(opened.fd);
	return read_it;
}

bool read_tree_model(const std::string &root, const quake_tree &tree, int file,
    const model_use &use, const tree_problem &problem)
{
	bool model = false;
	return read_tree_file(
		   root, tree, file,
		   [&](const byte_reader &read, long long size) {
			   unsigned char bytes[FIRST_BYTES_MOST];
			   const long long n = read(bytes, sizeof bytes, 0);
			   mdl_header header;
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
	bool alpha = false;
	read_tree_file(
	    root, tree, file,
	    [&](const byte_reader &read, long long) {
		    unsigned char bytes[IMAGE_HEADER_SIZE];
		    const long long n = read(bytes, sizeof bytes, 0);
		    alpha = n > 0 &&
			image_has_alpha(bytes, static_cast<std::size_t>(n),
			    tree.files[file].name.c_str());
	    },
	    problem);
	return alpha;
}

skin_layout read_skin_layout(const std::string &root, const quake_tree &tree, int file,
    const tree_problem &problem)
{
	skin_layout layout;
	read_tree_model(
	    root, tree, file,
	    [&](const byte_reader &read, long long size, const mdl_header &header) {
		    if (!header.known->alias)
			    return;
		    long long end = 0;
		    std::vector<int> images;
		    const skins_problem walked = walk_skins(
			header, size, read,
			[&](const placed_image &image) {
				if (image.id.image <= 0)
					images.push_back(image.id.image < 0 ? 0 : image.images);
				return true;
			},
			&end);
		    skin_census census;
		    if (walked != skins_problem::NONE ||
			census_of_skins(header, size, read, &census) != skins_problem::NONE)
			    return;
		    layout.known = true;
		    layout.images = std::move(images);
		    layout.glows = census.glowing > 0;
	    },
	    problem);
	return layout;
}
