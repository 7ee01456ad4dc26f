#include "flags/find/walk.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "format/names.h"

namespace {

// The entries of a folder in the byte order of the paths they make: a
// folder's name as if the separator followed it, since its files' paths go
// on with it.
void sort_entries(std::vector<folder_entry> *entries)
{
	std::sort(entries->begin(), entries->end(),
	    [](const folder_entry &a, const folder_entry &b) {
		    const std::size_t n = std::min(a.name.size(), b.name.size());
		    const int c = a.name.compare(0, n, b.name, 0, n);
		    if (c != 0)
			    return c < 0;
		    const auto next = [n](const folder_entry &e) {
			    return n < e.name.size() ?
				static_cast<unsigned char>(e.name[n]) :
				e.kind == entry_kind::FOLDER ?
				static_cast<unsigned char>(FOLDER_SEPARATOR) :
				0;
		    };
		    return next(a) < next(b);
	    });
}

// The folders between the root and the one the walk is in.
struct ancestor {
	uint64_t device, number;
};

// Walks `here`, whose path is `*path`, which each entry's path is made in
// and which is left as it was.
void walk(const folder &here, std::string *path, std::vector<ancestor> *ancestors,
    const walk_visitor &visit)
{
	std::vector<folder_entry> entries;
	std::string error;
	if (!read_folder(here, &entries, &error)) {
		visit.fail(*path, error);
		return;
	}
	sort_entries(&entries);
	const std::size_t length = path->size();
	for (const folder_entry &entry : entries) {
		path->resize(length);
		append_to_path(path, entry.name);
		if (entry.kind != entry_kind::FOLDER) {
			if (visit.takes ? visit.takes(entry.name) : is_game_file_name(entry.name))
				visit.file(here, entry.name, *path, entry.kind);
			continue;
		}
		folder inner;
		bool linked;
		if (!open_folder(&here, entry.name, *path, &inner, &linked, &error)) {
			if (!linked)
				visit.fail(*path, error);
			continue;
		}
		const bool loop = std::any_of(ancestors->begin(), ancestors->end(),
		    [&](const ancestor &a) {
			    return a.device == inner.device && a.number == inner.number;
		    });
		if (!loop) {
			ancestors->push_back({ inner.device, inner.number });
			walk(inner, path, ancestors, visit);
			ancestors->pop_back();
		}
		close_folder(&inner);
	}
	path->resize(length);
}

}  // namespace

void walk_folder(const folder &root, const std::string &root_path, const walk_visitor &visit)
{
	std::vector<ancestor> ancestors = { { root.device, root.number } };
	folder start = root;
	start.path = root_path;
	std::string path = root_path;
	walk(start, &path, &ancestors, visit);
}
