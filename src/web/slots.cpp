// The page's slots: which copy of each model's name each engine loads,
// from the files of a folder the page was given (a Quake folder, which
// holds id1 or data1, or a mod's folder alone), as tevrin-flags --slots
// answers from a folder on the disk: the tree made of their paths, each
// archive's directory and each model's header read from the file the page
// holds, each slot's answers and notes, and, for each copy an engine does
// not load, why.
#include "web/bridge.h"

#include <emscripten.h>

#include "flags/facts/search.h"
#include "flags/notes/slots.h"
#include "flags/output/rows.h"
#include "flags/slots/read_tree.h"
#include "flags/slots/slots.h"
#include "format/json.h"
#include "format/names.h"
#include "web/reply.h"
#include "web/session.h"

namespace {

std::vector<std::string> parts_of(const std::string &path)
{
	std::vector<std::string> parts;
	std::size_t start = 0;
	for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos;
	     start = slash + 1)
		parts.push_back(path.substr(start, slash - start));
	parts.push_back(path.substr(start));
	return parts;
}

std::string joined_from(const std::vector<std::string> &parts, std::size_t from)
{
	std::string path;
	for (std::size_t i = from; i < parts.size(); i++)
		path += (i == from ? "" : "/") + parts[i];
	return path;
}

bool is_base(const std::string &name)
{
	for (const search_fact &f : search_facts())
		if (equal_ignoring_case(name, f.base))
			return true;
	return false;
}

// Whether a game folder is the engines' own or a base: one the engines
// search unasked.
bool searched_unasked(const std::string &name)
{
	for (const search_fact &f : search_facts())
		for (const char *own :
		    { f.base, f.always, f.below_base, f.above_base, f.above_packs })
			if (own != nullptr && equal_ignoring_case(name, own))
				return true;
	return false;
}

bool is_root_archive(const std::string &name)
{
	for (const search_fact &f : search_facts())
		for (const char *own : { f.engine_pak, f.engine_zip, f.lowest })
			if (own != nullptr && equal_ignoring_case(name, own))
				return true;
	return false;
}

// The tree of the files given, each read from the file the page holds.
struct page_tree {
	quake_tree tree;
	std::string root;  // the Quake folder's name, or "" for a mod's folder alone
	std::vector<int> archive_fd, file_fd;  // of each archive, of each loose file
	std::string problems;  // JSON objects joined by commas
};

int folder_of(quake_tree *tree, const std::string &name)
{
	for (std::size_t i = 0; i < tree->folders.size(); i++)
		if (tree->folders[i].name == name)
			return static_cast<int>(i);
	tree->folders.push_back({ name, false });
	return static_cast<int>(tree->folders.size() - 1);
}

void make_tree(const std::vector<std::pair<std::string, int>> &files, page_tree *t)
{
	quake_tree &tree = t->tree;
	bool quake = false;
	for (const auto &[path, fd] : files) {
		const std::vector<std::string> parts = parts_of(path);
		quake = quake || (parts.size() >= 3 && is_base(parts[1]));
	}
	const std::size_t game_at = quake ? 1 : 0;
	const tree_problem told = [t](const std::string &where, const std::string &what) {
		if (!t->problems.empty())
			t->problems += ',';
		t->problems += '{';
		append_string_field(&t->problems, "name", where, true);
		append_string_field(&t->problems, "what", what);
		t->problems += '}';
	};
	for (const auto &[path, fd] : files) {
		const std::vector<std::string> parts = parts_of(path);
		if (quake)
			t->root = parts[0];
		if (quake && parts.size() == 2 && is_root_archive(parts[1])) {
			tree_archive a;
			a.name = parts[1];
			a.kind = ends_with_ignoring_case(a.name, PAK_ENDING) ? archive_kind::PAK :
									       archive_kind::ZIP;
			tree.archives.push_back(a);
			t->archive_fd.push_back(fd);
			continue;
		}
		if (parts.size() < game_at + 2)
			continue;
		const int folder = folder_of(&tree, parts[game_at]);
		const std::string inner = joined_from(parts, game_at + 1);
		if (parts.size() == game_at + 2 && is_tree_archive_name(inner)) {
			tree_archive a;
			a.name = inner;
			a.folder = folder;
			a.kind = ends_with_ignoring_case(a.name, PAK_ENDING) ? archive_kind::PAK :
									       archive_kind::ZIP;
			tree.archives.push_back(a);
			t->archive_fd.push_back(fd);
			continue;
		}
		if (!is_tree_file_name(inner))
			continue;
		tree_file f;
		f.folder = folder;
		f.name = inner;
		if (parts.size() > game_at + 2 && is_tree_archive_folder_name(parts[game_at + 1])) {
			int archive = -1;
			for (std::size_t i = 0; i < tree.archives.size(); i++)
				if (tree.archives[i].folder == folder &&
				    tree.archives[i].name == parts[game_at + 1])
					archive = static_cast<int>(i);
			if (archive < 0) {
				tree_archive a;
				a.name = parts[game_at + 1];
				a.folder = folder;
				a.kind = archive_kind::FOLDER;
				tree.archives.push_back(a);
				t->archive_fd.push_back(-1);
				archive = static_cast<int>(tree.archives.size() - 1);
			}
			f.archive = archive;
			f.name = joined_from(parts, game_at + 2);
		}
		if (equal_ignoring_case(f.name, REGISTERED_FILE)) {
			if (f.archive >= 0)
				tree.archives[f.archive].registered = true;
			else
				tree.folders[folder].registered = true;
		}
		tree.files.push_back(f);
		t->file_fd.resize(tree.files.size(), -1);
		t->file_fd.back() = fd;
		if (is_tree_model_name(inner))
			read_tree_header(&tree, static_cast<int>(tree.files.size() - 1), fd, path,
			    told);
	}
	// The archives' members after the loose files, each archive read once.
	for (std::size_t a = 0; a < tree.archives.size(); a++)
		if (tree.archives[a].kind != archive_kind::FOLDER) {
			const std::size_t before = tree.files.size();
			read_tree_archive(&tree, static_cast<int>(a), t->archive_fd[a],
			    archive_path(tree, static_cast<int>(a), t->root, '/'), told);
			t->file_fd.resize(tree.files.size(), -1);
			for (std::size_t i = before; i < tree.files.size(); i++)
				t->file_fd[i] = t->archive_fd[a];
		}
}

}  // namespace

extern "C" {

// Whether a file of a folder named `name` (its path inside the game
// folder) is one web_slots reads, beside those a folder's report takes: a
// skin image, a replacement model, the registered game's file.
EMSCRIPTEN_KEEPALIVE int web_slot_name(web_session *, const char *name)
{
	return is_tree_file_name(name) ? 1 : 0;
}

// Adds the file `path` of the folder opened (its name first, '/' between
// folders), held by the page as `fd`, to those web_slots reads.
EMSCRIPTEN_KEEPALIVE void web_slot_file(web_session *session, const char *path, int fd)
{
	session->slot_files.push_back({ path, fd });
}

// The slots of the files given (web_slot_file), the engines started with
// the game folder `mod` (none where it is empty), loose names matched in
// any case where `ignore_case` (the user's system ignores it):
// {"root":NAME,"mods":[...],"engines":[...],"slots":[{"slot":...,
// "copies":[{"file":...,"member":...,"loaded":[ENGINE...],
// "why":{ENGINE:TEXT,...}}],"loads":{ENGINE:{"file":...,"member":...} or
// null},"notes":[...]}],"problems":[{"name":...,"what":...}]}: the game
// folders it may be started with, the engines answered, each slot.
EMSCRIPTEN_KEEPALIVE const char *web_slots(web_session *session, const char *mod, int ignore_case)
{
	page_tree t;
	t.tree.names_ignore_case = ignore_case != 0;
	make_tree(session->slot_files, &t);
	const quake_tree &tree = t.tree;
	slots_request request;
	if (*mod != '\0')
		request.mods.push_back(mod);
	if (t.root.empty() && !tree.folders.empty()) {
		// A mod's folder alone: searched above Quake's base, which is not
		// given.
		request.mods = { tree.folders[0].name };
		request.base_assumed = search_facts()[0].base;
	}
	std::vector<engine_search> searches;
	for (engine e : engines_for(tree, request))
		searches.push_back(make_search(tree, e, request));
	const tree_index index = index_tree(tree);
	const auto fd_of = [&](int file) { return t.file_fd[static_cast<std::size_t>(file)]; };
	const tree_problem ignored = [](const std::string &, const std::string &) {};
	const skin_reader layouts = [&](int file) {
		skin_layout layout;
		read_in_tree(
		    tree, file, fd_of(file), tree.files[file].name,
		    [&](const byte_reader &read, long long size) {
			    unsigned char bytes[FIRST_BYTES_MOST];
			    const long long n = read(bytes, sizeof bytes, 0);
			    mdl_header header;
			    if (n >= 0 &&
				read_mdl_header(bytes, static_cast<std::size_t>(n), &header) ==
				    header_problem::NONE)
				    layout = skin_layout_of(read, size, header);
		    },
		    ignored);
		return layout;
	};
	const alpha_reader alpha = [&](int file) {
		bool has = false;
		read_in_tree(
		    tree, file, fd_of(file), tree.files[file].name,
		    [&](const byte_reader &read, long long) {
			    has = alpha_of(read, tree.files[file].name);
		    },
		    ignored);
		return has;
	};
	std::string &out = session->reply;
	out = "{";
	append_string_field(&out, "root", t.root, true);
	out += ",\"mods\":[";
	bool first = true;
	for (const tree_folder &f : tree.folders)
		if (!t.root.empty() && !searched_unasked(f.name)) {
			out += first ? "" : ",";
			first = false;
			append_json_string(&out, f.name);
		}
	out += "],\"engines\":[";
	for (std::size_t i = 0; i < searches.size(); i++) {
		out += i == 0 ? "" : ",";
		append_json_string(&out, engine_name(searches[i].who));
	}
	out += "],\"slots\":[";
	first = true;
	const auto file_fields = [&](int file) {
		const tree_file &f = tree.files[file];
		const bool member = f.archive >= 0 &&
		    tree.archives[f.archive].kind != archive_kind::FOLDER;
		out += '{';
		append_string_field(&out, "file", path_of(tree, file, t.root, '/'), true);
		if (member)
			append_string_field(&out, "member", f.name);
		else
			out += ",\"member\":null";
	};
	for_each_slot(tree, index, searches, layouts, [&](const slot_answer &answer) {
		out += first ? "{" : ",{";
		first = false;
		append_string_field(&out, "slot", answer.name, true);
		out += ",\"copies\":[";
		for (std::size_t k = 0; k < answer.copies.size(); k++) {
			const int copy = answer.copies[k];
			out += k == 0 ? "" : ",";
			file_fields(copy);
			out += ",\"loaded\":[";
			bool none = true;
			for (const engine_answer &a : answer.engines)
				if (a.copy == copy) {
					out += none ? "" : ",";
					none = false;
					append_json_string(&out, engine_name(a.who));
				}
			out += "],\"why\":{";
			none = true;
			for (std::size_t e = 0; e < answer.engines.size(); e++)
				if (answer.engines[e].copy != copy) {
					out += none ? "" : ",";
					none = false;
					append_json_string(&out,
					    engine_name(answer.engines[e].who));
					out += ':';
					append_json_string(&out,
					    not_loaded_text(tree, index, searches, answer, e, copy,
						t.root));
				}
			out += "}}";
		}
		out += "],\"loads\":{";
		for (std::size_t e = 0; e < answer.engines.size(); e++) {
			const engine_answer &a = answer.engines[e];
			out += e == 0 ? "" : ",";
			append_json_string(&out, engine_name(a.who));
			out += ':';
			if (a.copy < 0) {
				out += "null";
				continue;
			}
			file_fields(a.copy);
			out += '}';
		}
		out += "},\"notes\":";
		append_json_notes(&out,
		    slot_notes(tree, index, searches, answer, t.root, game::QUAKE, layouts, alpha));
		out += '}';
	});
	out += "],\"problems\":[" + t.problems + "]}";
	return out.c_str();
}

}  // extern "C"
