/*
 * Fills a tree with what its archives and models hold, and later gives readers of single files in
 * it. An archive's directory is walked first, appending its files to the tree; then the headers of
 * its models are read through the offsets just stored. Those same stored fields let read_in_tree
 * open a member later without walking the directory again. Reads go mostly through a watch that
 * remembers a failure, so each step looks at the watch before it trusts what it got.
 */
#include "flags/slots/read_tree.h"

#include <algorithm>

#include "base/platform.h"
#include "base/read_at.h"
#include "base/system_message.h"
#include "flags/read/model.h"
#include "flags/read/pak.h"
#include "flags/read/reads.h"
#include "flags/read/zip.h"
#include "flags/read/zip_member.h"
#include "format/image.h"
#include "format/inflate.h"
#include "format/names.h"
#include "format/pak.h"
#include "format/skins.h"
#include "format/zip.h"

namespace {

// Sets read as soon as there were bytes to look at, even too few or wrong ones: what the parser
// thought of them goes in problem, so the two must be looked at together.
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

// Borrows the caller's tree and callback, so it must not outlive the call of read_tree_archive
// that makes it.
struct tree_reading {
	quake_tree *tree;
	const tree_problem &problem;
};

// Rebuilds a zip directory entry from the fields that read_zip stored in the tree; the braces zero
// whatever is not set here. A field added to one of the two must be added to the other.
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
	// A failed read gives a negative count, which is taken as no bytes here; the watch then tells
	// a file that could not be read from one that is no PAK.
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
	// This archive's files start at this index, so a walk that fails halfway is undone by cutting
	// the list back to it, and the header loop visits no other archive's files.
	const std::size_t first = tree.files.size();
	std::size_t members = 0;
	const bool walked = walk_pak(
	    fd, read, start, nullptr,
	    [&](const pak_member &m) {
		    // Counts members before the tree's choice of names, so an archive that holds only
		    // files the tree does not keep is still not empty.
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
		// A member shorter than the buffer is read to its own end and no further, as what follows
		// it in the archive is not part of it.
		const std::size_t want = std::min<std::size_t>(sizeof bytes, f.length);
		const long long n = read(bytes, want, static_cast<long long>(f.offset));
		if (n >= 0)
			f.header = header_of(bytes, static_cast<std::size_t>(n));
	}
	// Unlike a failed walk, this leaves the files in the tree, but the problem now set on the
	// archive makes find_among pass over them.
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
	// A size that cannot be had counts as broken with no error text, so the choice below ends at
	// the system's message.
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
		    // Ends the walk at the first failed read; the test after it looks at the watch first,
		    // so the read's own error is the one told.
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
		// Trouble with one member is told as archive:member and leaves the archive without a
		// problem, so its other files can still be found; this model just keeps an unread header.
		if (!read_zip_model(read, size, member_of(f), &reading, &model, &place, &error)) {
			r->problem(path + ":" + f.name, error);
			continue;
		}
		unsigned char bytes[FIRST_BYTES_MOST];
		const long long n = model(bytes, sizeof bytes, 0);
		if (n >= 0)
			f.header = header_of(bytes, static_cast<std::size_t>(n));
		else if (n == READ_CORRUPT)
			r->problem(path + ":" + f.name, CORRUPT_DEFLATED);
	}
	if (watch.failed) {
		a.problem = watch.error;
		r->problem(path, a.problem);
	}
}

}  // namespace

// Every kind but PAK is read as a zip, so an archive of kind FOLDER must not be given here.
void read_tree_archive(quake_tree *tree, int archive, int fd, const std::string &path,
    const tree_problem &problem)
{
	tree_reading r{ tree, problem };
	if (tree->archives[archive].kind == archive_kind::PAK)
		read_pak(&r, archive, fd, path);
	else
		read_zip(&r, archive, fd, path);
}

void read_tree_header(quake_tree *tree, int file, int fd, const std::string &path,
    const tree_problem &problem)
{
	unsigned char bytes[FIRST_BYTES_MOST];
	const long long n = read_at(fd, bytes, sizeof bytes, 0);
	// An empty file gives a count of 0 and still gets a header, with the parser's problem in it;
	// only a failed read leaves the header as it was.
	if (n >= 0)
		tree->files[file].header = header_of(bytes, static_cast<std::size_t>(n));
	else
		problem(path, system_message());
}

bool read_in_tree(const quake_tree &tree, int file, int fd, const std::string &shown,
    const file_use_of_tree &use, const tree_problem &problem)
{
	const tree_file &f = tree.files[file];
	// A file in an archive of kind FOLDER lies on the disk by itself, so it is read whole, as a
	// loose one is, and fd must then be that file.
	const bool member = f.archive >= 0 && tree.archives[f.archive].kind != archive_kind::FOLDER;
	const long long size = file_size(fd);
	read_watch watch;
	const byte_reader whole = watched_reader(fd, &watch);
	bool read_it = false;
	std::string error;
	zip_reading reading;
	if (member && tree.archives[f.archive].kind == archive_kind::PAK) {
		// The casts lose nothing, since read_pak took both numbers from a pak_member in the first
		// place.
		const pak_member m{ f.name, static_cast<uint32_t>(f.offset),
			static_cast<uint32_t>(f.length) };
		use(pak_member_reader(whole, m), static_cast<long long>(f.length));
		read_it = true;
	} else if (member) {
		model_place place;
		byte_reader model;
		if (read_zip_model(whole, size, member_of(f), &reading, &model, &place, &error)) {
			use(model, place.size);
			read_it = true;
		} else {
			problem(shown, error);
		}
	} else {
		use(whole, size);
		read_it = true;
	}
	// By now use has run, perhaps on bytes cut short by a failed read, so what it gathered holds
	// only when this function returns true.
	if (watch.failed) {
		problem(shown, watch.error);
		read_it = false;
	}
	return read_it;
}

// Gives a layout with known unset for a model that is not an alias model, or whose skins cannot be
// walked. The format in header.known is followed without a test, so the header must be one whose
// format was recognised.
skin_layout skin_layout_of(const byte_reader &read, long long size, const mdl_header &header)
{
	skin_layout layout;
	if (!header.known->alias)
		return layout;
	long long end = 0;
	std::vector<int> images;
	const skins_problem walked = walk_skins(
	    header, size, read,
	    [&](const placed_image &image) {
		    // Makes one entry for each skin: a negative image number adds 0, number 0 adds the
		    // count of images, and higher numbers add nothing. So a skin of three images numbered
		    // 0, 1 and 2 adds a single 3.
		    if (image.id.image <= 0)
			    images.push_back(image.id.image < 0 ? 0 : image.images);
		    return true;
	    },
	    &end);
	skin_census census;
	if (walked != skins_problem::NONE ||
	    census_of_skins(header, size, read, &census) != skins_problem::NONE)
		return layout;
	// Set only after both walks succeeded, so a known layout never holds part of a list.
	layout.known = true;
	layout.images = std::move(images);
	layout.glows = census.glowing > 0;
	return layout;
}

bool alpha_of(const byte_reader &read, const std::string &name)
{
	unsigned char bytes[IMAGE_HEADER_SIZE];
	const long long n = read(bytes, sizeof bytes, 0);
	// An image that is empty or cannot be read counts as having no alpha.
	return n > 0 && image_has_alpha(bytes, static_cast<std::size_t>(n), name.c_str());
}
