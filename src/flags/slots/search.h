// Which copy of each model's name each engine loads from a Quake folder
// (tree.h): each engine's search made from its row (facts/search.h), the
// places it looks in, in its order, and the archives it leaves unread,
// with why; a name found along it as the engine matches names.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "flags/facts/engines.h"
#include "flags/facts/search.h"
#include "flags/slots/tree.h"

// One place an engine looks in: a game folder's loose files (`archive`
// -1), or an archive; its game folder's place among the engine's (`rank`,
// from 0, the lowest: the engines' "path id"), and how many game folders'
// loose files are looked in before it or with it (`depth`, FTE's).
struct search_place {
	int folder = -1;
	int archive = -1;
	int rank = 0;
	int depth = 0;
};

// Why an engine leaves an archive of a folder it searches unread: not a
// kind it reads; a PAK not named by a number, where it reads the numbered
// ones alone; after the first number missing (`missing` names it);
// numbered past pak9; named in another case than the one it opens; an
// empty PAK; one it could not read.
enum class unread_why { KIND, NOT_NUMBERED, GAP, PAST_NINE, CASE, EMPTY, BROKEN };
struct unread_archive {
	int archive;
	unread_why why;
	std::string missing;
};

// An engine's search of a tree.
struct engine_search {
	engine who = engine::QUAKESPASM;
	const search_fact *fact = nullptr;
	std::vector<search_place> places;  // the first looked in first
	std::vector<unread_archive> unread;
	// The game folders asked for that it does not search: a second -game
	// where it takes one, or one that is not in the Quake folder for it (a
	// folder whose case differs, on Linux).
	std::vector<std::string> left_out;
	std::vector<std::string> not_there;
	// No gfx/pop.lmp along the search: the shareware game, whose loose
	// files in folders the engine does not read.
	bool shareware = false;
	// Archives whose order the engine does not define (read in the order
	// the folder lists them), of more than one in a folder.
	std::vector<int> unordered;
	// Where along the search each archive and each folder's loose files
	// are, by their index in the tree: -1 where it does not look.
	std::vector<int> archive_place, loose_place;
};

// The names of a tree's files in lower case, each with its files in the
// tree's order; looked up by a view of a name, without a copy of it.
struct name_hash {
	using is_transparent = void;
	std::size_t operator()(std::string_view name) const
	{
		return std::hash<std::string_view>{}(name);
	}
};
using tree_index = std::unordered_map<std::string, std::vector<int>, name_hash, std::equal_to<>>;
tree_index index_tree(const quake_tree &tree);

// The files of the tree named `name` (in lower case), or nullptr.
const std::vector<int> *files_named(const tree_index &index, std::string_view name);

// What is asked of a Quake folder: the game folders the engines are
// started with (--mod, in order, as -game names them; a mission pack among
// them is added as its switch adds it, where an engine has one), and the
// engines (none: every engine whose base folder is there).
struct slots_request {
	std::vector<std::string> mods;
	std::vector<engine> engines;
	// The base folder of this name is taken to be there, empty, where it is
	// not: a mod's folder read alone (the page given a mod's folder).
	std::string base_assumed;
};

// The engines to answer for: those asked, of those that play a game whose
// base folder is in the tree; all such where none is asked.
std::vector<engine> engines_for(const quake_tree &tree, const slots_request &request);

// Engine `e`'s search of `tree`, started as `request` says.
engine_search make_search(const quake_tree &tree, engine e, const slots_request &request);

// The file the search finds for `name` (in lower case, as the games ask
// for it), as its engine matches names: the first along it, and where, in
// `*at` (an index of `search.places`); -1 for none.
int find_file(const quake_tree &tree, const tree_index &index, const engine_search &search,
    std::string_view name, int *at = nullptr);
// The same among `files`, the files of the name (files_named).
int find_among(const quake_tree &tree, const std::vector<int> *files, const engine_search &search,
    std::string_view name, int *at = nullptr);

// Whether the file `file` lies in the place `place`, and whether the
// engine of `search` would match it there for `name`, the name of that
// file in lower case.
bool lies_in(const quake_tree &tree, int file, const search_place &place);
bool name_matches(const quake_tree &tree, const engine_search &search, const search_place &place,
    const tree_file &file, std::string_view name);

// The game folder of the place `at` of a search, by name, as the Quake
// folder lists it.
const std::string &folder_of_place(const quake_tree &tree, const search_place &place);
