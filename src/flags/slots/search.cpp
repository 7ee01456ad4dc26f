/*
 * Works out in what order an engine searches the Quake folder, and which file it opens for a name.
 * make_search lists the game folders, scans each one's archives by the engine's own rule and lays
 * them out as places, the first searched first, with tables that lead from an archive or a folder
 * back to its place. find_among then picks, from the files that index_tree gathered under a name,
 * the one whose place comes earliest. Index and search hold positions in the tree's lists, so both
 * must be made again when those lists change.
 */
#include "flags/slots/search.h"

#include <algorithm>
#include <cstring>

#include "format/names.h"

namespace {

// strcasecmp's order: the letters' case aside, byte by byte.
bool before_in_any_case(const std::string &a, const std::string &b)
{
	return lowered(a) < lowered(b);
}

// The order that compares runs of digits as numbers (pak2 before pak10).
bool before_as_numbers(const std::string &a, const std::string &b)
{
	std::size_t i = 0, j = 0;
	while (i < a.size() && j < b.size()) {
		const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
		if (da && db) {
			std::size_t ei = i, ej = j;
			while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9')
				ei++;
			while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9')
				ej++;
			const std::string_view na = std::string_view(a).substr(i, ei - i),
					       nb = std::string_view(b).substr(j, ej - j);
			// Without its leading zeros the shorter run is the smaller number, and runs of one
			// length compare as text: 007 becomes 7, which is shorter than 10. Nothing is turned
			// into an integer, so a long run cannot overflow, and a run of zeros alone becomes
			// empty, the lowest.
			const std::size_t za = na.find_first_not_of('0'),
					  zb = nb.find_first_not_of('0');
			const std::string_view ta = za == std::string_view::npos ? "" :
										   na.substr(za),
					       tb = zb == std::string_view::npos ? "" :
										   nb.substr(zb);
			if (ta.size() != tb.size())
				return ta.size() < tb.size();
			if (ta != tb)
				return ta < tb;
			// Runs of equal value may differ in length, as 1 and 01 do, so each index moves to the
			// end of its own run.
			i = ei;
			j = ej;
			continue;
		}
		if (a[i] != b[j])
			return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
		i++;
		j++;
	}
	// One name has ended, and the one with less left comes first. Names that differ only in
	// leading zeros are before each other in neither direction, so a stable sort leaves them in
	// the tree's order.
	return a.size() - i < b.size() - j;
}

bool ends_with(std::string_view name, std::string_view ending, bool any_case)
{
	// The length is tested before the subtraction, which would otherwise wrap round for a short
	// name and make substr throw.
	return any_case ?
	    ends_with_ignoring_case(name, ending) :
	    name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending;
}

// The folder of the tree that the engine opens for the game folder `name`:
// the one of that very name first, or of that name in any case where the
// system or the engine ignores it.
int folder_named(const quake_tree &tree, const std::string &name, bool any_case)
{
	// A whole pass for the exact name comes first, so that with ID1 listed ahead of id1, asking
	// for id1 still gives the second.
	for (std::size_t i = 0; i < tree.folders.size(); i++)
		if (tree.folders[i].name == name)
			return static_cast<int>(i);
	if (any_case)
		for (std::size_t i = 0; i < tree.folders.size(); i++)
			if (equal_ignoring_case(tree.folders[i].name, name))
				return static_cast<int>(i);
	return -1;
}

// The archive of the folder `folder` (-1: the Quake folder's own) that
// the engine opens by the name `name`.
int archive_named(const quake_tree &tree, int folder, const std::string &name, bool any_case)
{
	int found = -1;
	for (std::size_t i = 0; i < tree.archives.size(); i++) {
		const tree_archive &a = tree.archives[i];
		if (a.folder != folder)
			continue;
		if (a.name == name)
			return static_cast<int>(i);
		// A match in another case is only remembered, since the exact name may still come further
		// on.
		if (found < 0 && any_case && equal_ignoring_case(a.name, name))
			found = static_cast<int>(i);
	}
	return found;
}

bool is_mission_pack(const search_fact &f, const std::string &mod)
{
	// Slots of the list may be null, and the name must match to the letter's case.
	for (const char *pack : f.packs)
		if (pack != nullptr && mod == pack)
			return true;
	return false;
}

// The game folders the engine searches, the lowest first.
std::vector<std::string> game_folders(const quake_tree &tree, const search_fact &f,
    const slots_request &request, engine_search *search)
{
	std::vector<std::string> games;
	if (f.below_base != nullptr)
		games.push_back(f.below_base);
	games.push_back(f.base);
	const bool rerelease = f.lowest != nullptr && archive_named(tree, -1, f.lowest, true) >= 0;
	if (f.above_base != nullptr && !rerelease)
		games.push_back(f.above_base);
	if (f.always != nullptr)
		games.push_back(f.always);
	// The packs asked for, each where its switch puts it; one alone where
	// the engine has one game mode.
	std::vector<std::string> mods;
	// With one_pack the first pack asked for becomes the mode and later ones do not replace it;
	// otherwise the mode stays empty and is not looked at.
	std::string mode;
	for (const std::string &mod : request.mods)
		if (is_mission_pack(f, mod) && (!f.one_pack || mode.empty()))
			mode = f.one_pack ? mod : mode;
	// Goes through the engine's list and not the request, so packs take the engine's order however
	// they were asked for.
	for (const char *pack : f.packs) {
		if (pack == nullptr)
			continue;
		const bool asked = std::find(request.mods.begin(), request.mods.end(), pack) !=
		    request.mods.end();
		if (asked && (!f.one_pack || mode == pack))
			games.push_back(pack);
	}
	if (f.above_packs != nullptr)
		games.push_back(f.above_packs);
	for (const std::string &mod : request.mods) {
		// A pack placed above stays where it is. One that one_pack turned away is not in games,
		// and goes on from here like any other mod.
		const bool added = std::find(games.begin(), games.end(), mod) != games.end();
		if (added && is_mission_pack(f, mod))
			continue;
		if (f.mods == games_taken::FIRST && !mods.empty()) {
			search->left_out.push_back(mod);
			continue;
		}
		mods.push_back(mod);
	}
	// What comes later in games is searched earlier, so of the mods a and b the order becomes b,
	// a, and a is searched first.
	if (f.mods == games_taken::EVERY_FIRST_ON_TOP)
		std::reverse(mods.begin(), mods.end());
	for (const std::string &mod : mods) {
		// A folder given twice is searched where it was given last.
		const auto was = std::find(games.begin(), games.end(), mod);
		// This moves the base folder up as well, where the request names it as a mod.
		if (was != games.end())
			games.erase(was);
		games.push_back(mod);
	}
	return games;
}

// Writes the number without leading zeros, so pak01.pak is not a name it can give.
std::string numbered(int number, const char *ending)
{
	return "pak" + std::to_string(number) + ending;
}

// The archives of `folder` an engine reads, in the order it pushes them
// (the last pushed searched first), and those it leaves unread, with why.
std::vector<int> scanned_archives(const quake_tree &tree, const engine_search &search, int folder,
    bool base, std::vector<unread_archive> *unread, std::vector<int> *unordered)
{
	const search_fact &f = *search.fact;
	const bool system_case = tree.names_ignore_case;
	std::vector<int> pushed;
	const auto taken = [&](int a) {
		return std::find(pushed.begin(), pushed.end(), a) != pushed.end();
	};
	// Drops a missing archive (-1) and one already taken, so the cases below can push without a
	// test, and an archive keeps the place of its first push.
	const auto push = [&](int a) {
		if (a >= 0 && !taken(a))
			pushed.push_back(a);
	};
	// The Quake folder's own archive of the engine, above the base's pak0.
	const auto engine_archives = [&]() {
		if (!base)
			return;
		for (const char *name : { f.engine_pak, f.engine_zip })
			if (name != nullptr)
				push(archive_named(tree, -1, name, system_case));
	};
	std::string missing;
	switch (f.scan) {
	case archive_scan::NUMBERED:
		// Stops at the first number that has no archive. With pak0, pak1 and pak3 present, the
		// name for 2 is kept as missing, and pak3 is given it as the reason further down.
		for (int i = 0;; i++) {
			const int a = archive_named(tree, folder, numbered(i, PAK_ENDING),
			    system_case);
			if (a < 0 || (f.empty_pak_missing && tree.archives[a].empty)) {
				missing = numbered(i, PAK_ENDING);
				// Listed here with its own reason, as the loop over unread archives passes over
				// those already in the list.
				if (a >= 0)
					unread->push_back({ a, unread_why::EMPTY, "" });
				break;
			}
			push(a);
			// Pushed straight after pak0, so pak1 and those above it are searched before the
			// engine's own archive.
			if (i == 0 && (!f.engine_pak_needs_pak0 || a >= 0))
				engine_archives();
		}
		// Without a usable pak0 the loop ended before its push of the engine's archives, so they
		// are added here unless they depend on pak0.
		if (pushed.empty() && !f.engine_pak_needs_pak0)
			engine_archives();
		break;
	case archive_scan::NUMBERED_TEN:
		// A gap does not end this scan: with pak0 and pak5 alone, both are taken.
		for (int i = 0; i < 10; i++)
			push(archive_named(tree, folder, numbered(i, PAK_ENDING), system_case));
		break;
	case archive_scan::SORTED:
	case archive_scan::NUMERIC: {
		std::vector<int> paks, zips;
		for (std::size_t i = 0; i < tree.archives.size(); i++) {
			const tree_archive &a = tree.archives[i];
			if (a.folder != folder)
				continue;
			const bool sorted = f.scan == archive_scan::SORTED;
			// SORTED takes the PAK ending in any case, NUMERIC only as the system compares names,
			// and NUMERIC takes no zips or folders. A folder is listed among the zips, where the
			// engine reads such folders.
			if (ends_with(a.name, PAK_ENDING, sorted || system_case) &&
			    a.kind == archive_kind::PAK)
				paks.push_back(static_cast<int>(i));
			else if (sorted &&
			    (a.kind == archive_kind::FOLDER ?
				    f.pk3dir :
				    std::any_of(std::begin(f.zips), std::end(f.zips),
					[&](const char *z) {
						return z != nullptr && ends_with(a.name, z, true);
					})))
				zips.push_back(static_cast<int>(i));
		}
		const auto order = [&](int a, int b) {
			return f.scan == archive_scan::SORTED ?
			    before_in_any_case(tree.archives[a].name, tree.archives[b].name) :
			    before_as_numbers(tree.archives[a].name, tree.archives[b].name);
		};
		std::stable_sort(paks.begin(), paks.end(), order);
		std::stable_sort(zips.begin(), zips.end(), order);
		// The PAKs are pushed as a block before the zips, so each zip is searched ahead of all of
		// them, whatever their names.
		for (int a : paks)
			push(a);
		for (int a : zips)
			push(a);
		break;
	}
	case archive_scan::NUMBERED_THEN_ALL: {
		// A number counts when either kind has it, so pak0 as a PAK and pak1 as a zip alone carry
		// the scan on to 2. Within a number the zip is pushed last and searched first. Such an
		// engine must have its first zip ending set, as it is used without a test for null.
		for (int i = 0;; i++) {
			bool found = false;
			for (const char *ending : { PAK_ENDING, f.zips[0] }) {
				const int a = archive_named(tree, folder, numbered(i, ending),
				    system_case);
				found = found || a >= 0;
				push(a);
			}
			// Done after number 0 even where that has no archive, unlike the NUMBERED scan.
			if (i == 0)
				engine_archives();
			if (!found)
				break;
		}
		// Then every other archive of each kind, as the folder lists them.
		for (const char *ending : { PAK_ENDING, f.zips[0] }) {
			std::vector<int> wild;
			for (std::size_t i = 0; i < tree.archives.size(); i++) {
				const tree_archive &a = tree.archives[i];
				if (a.folder == folder && a.kind != archive_kind::FOLDER &&
				    ends_with(a.name, ending, true) && !taken(static_cast<int>(i)))
					wild.push_back(static_cast<int>(i));
			}
			// With two or more, their order rests on how the folder happens to list them, so they
			// are noted as unordered; one alone has a sure place.
			if (wild.size() > 1)
				unordered->insert(unordered->end(), wild.begin(), wild.end());
			for (int a : wild)
				push(a);
		}
		break;
	}
	case archive_scan::EACH_KIND: {
		// The kinds in the engine's order: the PAK (and, where the system
		// tells case, the PAK of capitals), the zips, the folders.
		std::vector<std::pair<const char *, archive_kind>> kinds = { { PAK_ENDING,
		    archive_kind::PAK } };
		if (!system_case)
			kinds.push_back({ ".PAK", archive_kind::PAK });
		for (const char *z : f.zips)
			if (z != nullptr)
				kinds.push_back({ z, archive_kind::ZIP });
		if (f.pk3dir)
			kinds.push_back({ ".pk3dir", archive_kind::FOLDER });
		// Each kind counts from 0 again and ends at its own first gap, so the numbered zips all
		// lie above the numbered PAKs.
		for (const auto &[ending, kind] : kinds)
			for (int i = 0;; i++) {
				const int a = archive_named(tree, folder, numbered(i, ending),
				    system_case);
				if (a < 0 || tree.archives[a].kind != kind)
					break;
				push(a);
			}
		// A second round puts what is left above all the numbered ones, sorted by name within its
		// kind. An archive past a gap is taken here: with pak0 and pak2, the first round takes
		// pak0 and this one pak2.
		for (const auto &[ending, kind] : kinds) {
			std::vector<int> all;
			for (std::size_t i = 0; i < tree.archives.size(); i++) {
				const tree_archive &a = tree.archives[i];
				if (a.folder == folder && a.kind == kind &&
				    ends_with(a.name, ending, system_case) &&
				    !taken(static_cast<int>(i)))
					all.push_back(static_cast<int>(i));
			}
			std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
				return before_in_any_case(tree.archives[a].name,
				    tree.archives[b].name);
			});
			for (int a : all)
				push(a);
		}
		break;
	}
	}
	// Each archive of the folder left unread, with why.
	for (std::size_t i = 0; i < tree.archives.size(); i++) {
		const tree_archive &a = tree.archives[i];
		const int index = static_cast<int>(i);
		if (a.folder != folder || taken(index) ||
		    std::any_of(unread->begin(), unread->end(),
			[&](const unread_archive &u) { return u.archive == index; }))
			continue;
		// Stays KIND for whatever is not a PAK by both its kind and its ending.
		unread_why why = unread_why::KIND;
		const std::string low = lowered(a.name);
		const std::size_t dot = low.rfind('.');
		// Numbered means pak, then digits alone up to the last dot. In pak12.pak the first
		// character from 3 on that is no digit is the dot at 5, so it passes; pak.pak has its dot
		// at 3 and fails, and so does pak1a.pak, where the a comes before the dot.
		const bool is_numbered = dot != std::string::npos && dot > 3 &&
		    low.compare(0, 3, "pak") == 0 && low.find_first_not_of("0123456789", 3) == dot;
		const bool numbering = f.scan != archive_scan::SORTED &&
		    f.scan != archive_scan::NUMERIC;
		// The order of the tests matters: PAK3.PAK on a system that tells case is unread for its
		// case, not for a gap. NUMERIC takes each PAK whose ending fits, so one it left can only
		// have an ending in another case.
		if (a.kind == archive_kind::PAK && ends_with(a.name, PAK_ENDING, true)) {
			if (!system_case && is_numbered && low != a.name && numbering)
				why = unread_why::CASE;
			else if (f.scan == archive_scan::NUMERIC)
				why = unread_why::CASE;
			else if (!is_numbered)
				why = unread_why::NOT_NUMBERED;
			else
				why = f.scan == archive_scan::NUMBERED_TEN ? unread_why::PAST_NINE :
									     unread_why::GAP;
		}
		unread->push_back({ index, why, why == unread_why::GAP ? missing : "" });
	}
	// An archive that could not be read is there to the engine, and holds
	// nothing.
	for (int a : pushed)
		if (!tree.archives[a].problem.empty())
			unread->push_back({ a, unread_why::BROKEN, "" });
	return pushed;
}

}  // namespace

// Gathers the files under their names in lower case, each list in the tree's order, which
// find_among relies on to settle two files of one place.
tree_index index_tree(const quake_tree &tree)
{
	tree_index index;
	for (std::size_t i = 0; i < tree.files.size(); i++)
		index[lowered(tree.files[i].name)].push_back(static_cast<int>(i));
	return index;
}

std::vector<engine> engines_for(const quake_tree &tree, const slots_request &request)
{
	// A base counts when its folder is there in any case or when the request assumes it.
	// make_search has the same test, and the two must stay alike, or an engine listed here could
	// get no search.
	const auto has_base = [&](const char *base) {
		return folder_named(tree, base, true) >= 0 || request.base_assumed == base;
	};
	std::vector<engine> engines;
	for (int i = 0; i < QUAKE_ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		// A request that names no engine asks for each of them.
		const bool asked = request.engines.empty() ||
		    std::find(request.engines.begin(), request.engines.end(), e) !=
			request.engines.end();
		if (asked && search_of(e, has_base) != nullptr)
			engines.push_back(e);
	}
	return engines;
}

engine_search make_search(const quake_tree &tree, engine e, const slots_request &request)
{
	engine_search search;
	search.who = e;
	search.fact = search_of(e, [&](const char *base) {
		return folder_named(tree, base, true) >= 0 || request.base_assumed == base;
	});
	// The places and tables stay empty here, so callers must look at fact first, as find_among
	// does.
	if (search.fact == nullptr)
		return search;
	const search_fact &f = *search.fact;
	const std::vector<std::string> games = game_folders(tree, f, request, &search);
	const bool any_case = tree.names_ignore_case || f.loose_any_case;
	bool registered = false;
	int depth = 0;
	// games has the lowest first and the places need the first searched first, so it is walked
	// from its end. With a base and one mod, the mod has rank 2 and is laid down before the base,
	// which has rank 1; rank 0 is left for the lowest archive.
	for (std::size_t g = games.size(); g-- > 0;) {
		const int folder = folder_named(tree, games[g], any_case);
		if (folder < 0) {
			// A missing folder is told of only where the request named it; one that the engine
			// adds by itself is passed over in silence.
			if (std::find(request.mods.begin(), request.mods.end(), games[g]) !=
			    request.mods.end())
				search.not_there.push_back(games[g]);
			continue;
		}
		const int rank = static_cast<int>(g) + 1;
		std::vector<unread_archive> unread;
		const std::vector<int> pushed = scanned_archives(tree, search, folder,
		    games[g] == f.base, &unread, &search.unordered);
		search.unread.insert(search.unread.end(), unread.begin(), unread.end());
		const search_place loose{ folder, -1, rank, 0 };
		if (f.loose_first)
			search.places.push_back(loose);
		// The last pushed is searched first, so pak0, pak1 becomes pak1, pak0. The folder is the
		// archive's own, which is -1 for the engine's archive in the Quake folder, though its rank
		// is that of the game folder it was scanned with.
		for (auto it = pushed.rbegin(); it != pushed.rend(); ++it)
			search.places.push_back({ tree.archives[*it].folder, *it, rank, 0 });
		if (!f.loose_first)
			search.places.push_back(loose);
		registered = registered || tree.folders[folder].registered;
	}
	// The rerelease's archive, beneath everything, of no game folder.
	if (f.lowest != nullptr) {
		const int a = archive_named(tree, -1, f.lowest, tree.names_ignore_case);
		if (a >= 0)
			search.places.push_back({ -1, a, 0, 0 });
	}
	// Counts the loose folders met so far, the place itself included: archives ahead of the first
	// loose folder get 0, that folder gets 1, and so do the archives between it and the next.
	for (search_place &place : search.places) {
		if (place.archive < 0)
			depth++;
		place.depth = depth;
		if (place.archive >= 0)
			registered = registered || tree.archives[place.archive].registered;
	}
	// Settled only after all places are known, since one registered folder or archive anywhere in
	// the search is enough to end shareware.
	search.shareware = f.shareware && !registered;
	search.archive_place.assign(tree.archives.size(), -1);
	search.loose_place.assign(tree.folders.size(), -1);
	// Filled from the last place to the first, so the earliest would stand if one had two places.
	// An archive or folder left at -1 is not searched at all.
	for (std::size_t p = search.places.size(); p-- > 0;) {
		const search_place &place = search.places[p];
		(place.archive >= 0 ? search.archive_place[place.archive] :
				      search.loose_place[place.folder]) = static_cast<int>(p);
	}
	return search;
}

bool lies_in(const quake_tree &tree, int file, const search_place &place)
{
	const tree_file &f = tree.files[file];
	// A file in an archive carries its archive's folder too, so the folder alone would wrongly put
	// it among the loose files.
	return place.archive >= 0 ? f.archive == place.archive :
				    f.archive < 0 && f.folder == place.folder;
}

bool name_matches(const quake_tree &tree, const engine_search &search, const search_place &place,
    const tree_file &file, std::string_view name)
{
	const search_fact &f = *search.fact;
	bool any_case = tree.names_ignore_case || f.loose_any_case;
	if (place.archive >= 0) {
		switch (tree.archives[place.archive].kind) {
		case archive_kind::PAK:
			any_case = f.members_any_case;
			break;
		case archive_kind::ZIP:
			// A zip's members lower-cased match a name asked in lower case.
			any_case = f.members_any_case || f.zip_members_lowered;
			break;
		// Its files lie on the disk, so the rule for loose files set above stands.
		case archive_kind::FOLDER:
			break;
		}
	}
	// The files of a name are those of its name in lower case.
	return any_case || file.name == name;
}

// The name is looked up as given, while index_tree lowers its keys, so callers ask in lower case.
// The list belongs to the index and lasts no longer than it.
const std::vector<int> *files_named(const tree_index &index, std::string_view name)
{
	const auto found = index.find(name);
	return found == index.end() ? nullptr : &found->second;
}

int find_file(const quake_tree &tree, const tree_index &index, const engine_search &search,
    std::string_view name, int *at)
{
	return find_among(tree, files_named(index, name), search, name, at);
}

int find_among(const quake_tree &tree, const std::vector<int> *files, const engine_search &search,
    std::string_view name, int *at)
{
	if (files == nullptr || search.fact == nullptr)
		return -1;
	// The shareware game reads no loose file in a folder.
	const bool in_folder = name.find('/') != std::string_view::npos;
	int best = -1, best_at = -1;
	for (int file : *files) {
		const tree_file &f = tree.files[file];
		const int p = f.archive >= 0 ? search.archive_place[f.archive] :
					       search.loose_place[f.folder];
		// The first along the search; of one place, the first in its order.
		if (p < 0 || (best_at >= 0 && p >= best_at))
			continue;
		const search_place &place = search.places[p];
		if (place.archive < 0 && search.shareware && in_folder)
			continue;
		if (place.archive >= 0 && !tree.archives[place.archive].problem.empty())
			continue;
		// The best place moves only on a match, so a file whose name differs in case cannot hide a
		// fitting one in a later place.
		if (name_matches(tree, search, place, f, name)) {
			best = file;
			best_at = p;
		}
	}
	// Left untouched when nothing is found, so the caller must look at the result before using it.
	if (at != nullptr && best >= 0)
		*at = best_at;
	return best;
}

const std::string &folder_of_place(const quake_tree &tree, const search_place &place)
{
	// The function returns a reference, so the empty name for the Quake folder itself has to
	// outlive the call; other names live in the tree.
	static const std::string NONE;
	const int folder = place.archive >= 0 ? tree.archives[place.archive].folder : place.folder;
	return folder >= 0 ? tree.folders[folder].name : NONE;
}
