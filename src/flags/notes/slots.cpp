/*
 * Explains, for one model name in a game's tree of folders and archives, which file each engine
 * ends up using and why the others lose. The answers and searches are worked out beforehand;
 * slot_notes bundles them by reference and runs four passes that append to one list: copies,
 * archive order, replacements, then outside skins. Each pass collects engines in maps keyed by
 * what they have in common, so that engines with the same outcome share a sentence. why_not, which
 * finds the reason an engine passes over a copy, serves both the notes and not_loaded_text.
 * copy_notes instead runs the model's own checks on the copies that engines load. The code relies
 * on searches[i] and answer.engines[i] being the same engine.
 */
#include "flags/notes/slots.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "base/platform.h"
#include "flags/notes/texts.h"
#include "flags/notes/words.h"
#include "format/names.h"

namespace {

// Why engines do not load a copy: the kind, and the names it speaks of.
enum class why_kind {
	// The order here shows in the output: reason::operator< compares the kind first, and
	// reasons_joined walks its map in that order.
	ARCHIVE_OVER_LOOSE,
	LOOSE_OVER_ARCHIVE,
	LATER_ARCHIVE,
	LATER_FOLDER,
	FIRST_ENTRY,
	UNREAD_ARCHIVE,
	FOLDER_LEFT_OUT,
	FOLDER_NOT_SEARCHED,
	CASE,
	SHAREWARE
};

// A key for grouping engines as well as the material of a sentence. What a to d hold depends on
// the kind: for LATER_FOLDER they are the winning file, the losing file and the folder of each,
// while FIRST_ENTRY uses only a. why_not fills them and reason_text reads them, so the two must
// agree for each kind.
struct reason {
	why_kind kind;
	std::string a, b, c, d;
	// Read only for UNREAD_ARCHIVE, as `scan` is only for LATER_ARCHIVE and `member` only for
	// CASE. For other kinds they keep these defaults, so that they do not split a group.
	unread_why unread = unread_why::KIND;
	archive_scan scan = archive_scan::NUMBERED;
	bool member = false;

	bool operator<(const reason &o) const
	{
		// Every field takes part. One left out would let two different reasons count as the same
		// map key, and the engines of the second would be told the first one's reason.
		return std::tie(kind, a, b, c, d, unread, scan, member) <
		    std::tie(o.kind, o.a, o.b, o.c, o.d, o.unread, o.scan, o.member);
	}
};

// The note's code for a reason engines load another copy.
const char *code_of(why_kind kind)
{
	switch (kind) {
	case why_kind::UNREAD_ARCHIVE:
		return "archive-unread";
	case why_kind::FOLDER_LEFT_OUT:
	case why_kind::FOLDER_NOT_SEARCHED:
		return "folder-not-searched";
	case why_kind::CASE:
		return "case-differs";
	case why_kind::SHAREWARE:
		return "shareware";
	default:
		return "engines-differ";
	}
}

// NUMBERED and NUMBERED_TEN share a text, but engines of the two still form separate reasons,
// because the scan itself is part of the key.
const char *order_text(archive_scan scan)
{
	switch (scan) {
	case archive_scan::NUMBERED:
	case archive_scan::NUMBERED_TEN:
		return ORDER_NUMBERED;
	case archive_scan::SORTED:
		return ORDER_SORTED;
	case archive_scan::NUMERIC:
		return ORDER_NUMERIC;
	case archive_scan::NUMBERED_THEN_ALL:
		return ORDER_NUMBERED_THEN_ALL;
	case archive_scan::EACH_KIND:
		return ORDER_EACH_KIND;
	}
	return ORDER_NUMBERED;
}

// Only a gap in the numbering needs a name, that of the missing archive, which why_not puts in
// r.c.
std::string unread_text(const reason &r)
{
	switch (r.unread) {
	case unread_why::KIND:
		return UNREAD_KIND;
	case unread_why::NOT_NUMBERED:
		return UNREAD_NOT_NUMBERED;
	case unread_why::GAP:
		return sentence(UNREAD_GAP, r.c.c_str());
	case unread_why::PAST_NINE:
		return UNREAD_PAST_NINE;
	case unread_why::CASE:
		return UNREAD_CASE;
	case unread_why::EMPTY:
		return UNREAD_EMPTY;
	case unread_why::BROKEN:
		return UNREAD_BROKEN;
	}
	return UNREAD_KIND;
}

// The engines come as a parameter, not as part of the reason, because the set is complete only
// once all engines have been grouped. The arguments of each sentence must keep the order and types
// its format in texts.h expects; that order differs by kind, with the engines first in some and
// later in others.
std::string reason_text(const reason &r, engine_set engines)
{
	const std::string e = titles(engines);
	switch (r.kind) {
	case why_kind::ARCHIVE_OVER_LOOSE:
		return sentence(ARCHIVE_OVER_LOOSE, r.a.c_str(), r.b.c_str(), e.c_str());
	case why_kind::LOOSE_OVER_ARCHIVE:
		return sentence(LOOSE_OVER_ARCHIVE, r.a.c_str(), r.b.c_str(), e.c_str());
	case why_kind::LATER_ARCHIVE:
		return sentence(LATER_ARCHIVE, r.a.c_str(), r.b.c_str(), e.c_str(),
		    order_text(r.scan));
	case why_kind::LATER_FOLDER:
		return sentence(LATER_FOLDER, r.a.c_str(), r.b.c_str(), e.c_str(), r.c.c_str(),
		    r.d.c_str());
	case why_kind::FIRST_ENTRY:
		return sentence(FIRST_ENTRY, r.a.c_str(), e.c_str());
	case why_kind::UNREAD_ARCHIVE:
		return sentence(UNREAD_ARCHIVE, e.c_str(), r.a.c_str(), unread_text(r).c_str());
	case why_kind::FOLDER_LEFT_OUT:
		return sentence(FOLDER_LEFT_OUT, e.c_str(), r.a.c_str(), r.b.c_str());
	case why_kind::FOLDER_NOT_SEARCHED:
		return sentence(FOLDER_NOT_SEARCHED, e.c_str(), r.a.c_str());
	case why_kind::CASE:
		return sentence(CASE_DIFFERS, e.c_str(), r.member ? MEMBER_NAME : LOOSE_NAME,
		    r.a.c_str(), r.b.c_str());
	case why_kind::SHAREWARE:
		return sentence(SHAREWARE_GAME, e.c_str());
	}
	return "";
}

// Holds references only, so it must not outlive the call that makes it.
struct noting {
	const quake_tree &tree;
	const tree_index &index;
	const slot_answer &answer;
	const std::string &root;
};

std::string shown(const noting &n, int file)
{
	return shown_path(n.tree, file, n.root, FOLDER_SEPARATOR);
}

std::string archive_shown(const noting &n, int archive)
{
	return archive_path(n.tree, archive, n.root, FOLDER_SEPARATOR);
}

std::string folder_shown(const noting &n, int folder)
{
	std::string path = n.root;
	// A separator is added only where one is needed: "quake" and "id1" are joined by it, "quake/"
	// already ends in one, and an empty root gives plain "id1". A '/' is accepted even where the
	// platform's separator is another character.
	if (!path.empty() && path.back() != FOLDER_SEPARATOR && path.back() != '/')
		path += FOLDER_SEPARATOR;
	return path + n.tree.folders[folder].name;
}

// Why the engine of `search` does not load the copy `copy`, where its
// search finds `found` (or nothing, -1) at `found_at`.
reason why_not(const noting &n, const engine_search &search, int copy, int found, int found_at)
{
	// Goes through the causes from the widest to the narrowest: the place is not searched, the
	// file there cannot be used, and last, another file wins. The first that fits is returned, so
	// moving a test changes which reason is told.
	const tree_file &c = n.tree.files[copy];
	reason r;
	// Becomes the index of the first place of the search that the copy lies in, and stays -1 when
	// the engine does not look there at all.
	int at = -1;
	for (std::size_t p = 0; p < search.places.size() && at < 0; p++)
		if (lies_in(n.tree, copy, search.places[p]))
			at = static_cast<int>(p);
	if (at < 0) {
		if (c.archive >= 0) {
			for (const unread_archive &u : search.unread)
				if (u.archive == c.archive) {
					r.kind = why_kind::UNREAD_ARCHIVE;
					r.a = archive_shown(n, c.archive);
					r.unread = u.why;
					r.c = u.missing;
					return r;
				}
		}
		// An archive's member counts as being in the archive's folder. A negative folder has no
		// name to show, so the archive is named instead.
		const int folder = c.archive >= 0 ? n.tree.archives[c.archive].folder : c.folder;
		r.kind = why_kind::FOLDER_NOT_SEARCHED;
		r.a = folder >= 0 ? folder_shown(n, folder) : archive_shown(n, c.archive);
		// Refines the reason just set: a folder that the search lists as left out is told together
		// with the folder of the first place it does search, or with an empty name when it
		// searches none.
		if (folder >= 0)
			for (const std::string &left : search.left_out)
				if (left == n.tree.folders[folder].name) {
					r.kind = why_kind::FOLDER_LEFT_OUT;
					r.a = search.places.empty() ?
					    "" :
					    folder_of_place(n.tree, search.places[0]);
					r.b = folder_shown(n, folder);
				}
		return r;
	}
	const search_place &place = search.places[at];
	// Affects loose files whose name has a folder in it: a loose progs/player.mdl stops here,
	// while the same name inside an archive goes on to the tests below.
	if (place.archive < 0 && search.shareware && n.answer.name.find('/') != std::string::npos) {
		r.kind = why_kind::SHAREWARE;
		return r;
	}
	if (!name_matches(n.tree, search, place, c, n.answer.name)) {
		r.kind = why_kind::CASE;
		r.a = shown(n, copy);
		r.b = n.answer.name;
		r.member = place.archive >= 0;
		return r;
	}
	// The archive is among the places searched, but it has a problem recorded, so its members lose
	// for that and not because of the order.
	if (place.archive >= 0 && !n.tree.archives[place.archive].problem.empty()) {
		r.kind = why_kind::UNREAD_ARCHIVE;
		r.a = archive_shown(n, place.archive);
		r.unread = unread_why::BROKEN;
		return r;
	}
	// From here on `found` and `found_at` are used as indexes, so neither may be -1: an engine
	// that found nothing must have had its reason returned above.
	const search_place &winner = search.places[found_at];
	const tree_file &w = n.tree.files[found];
	// Both files lie in the same place, so only their order within it decides.
	if (found_at == at) {
		r.kind = why_kind::FIRST_ENTRY;
		r.a = place.archive >= 0 ? archive_shown(n, place.archive) : shown(n, copy);
		return r;
	}
	// With equal rank and folder, what decides is whether each side is loose or in an archive. The
	// second branch can take the loser for an archive, since two loose files of one folder would
	// share a place and have returned above.
	if (winner.rank == place.rank && winner.folder == place.folder) {
		if (winner.archive >= 0 && place.archive < 0) {
			r.kind = why_kind::ARCHIVE_OVER_LOOSE;
			r.a = archive_shown(n, winner.archive);
			r.b = shown(n, copy);
		} else if (winner.archive < 0) {
			r.kind = why_kind::LOOSE_OVER_ARCHIVE;
			r.a = shown(n, found);
			r.b = archive_shown(n, place.archive);
		} else {
			r.kind = why_kind::LATER_ARCHIVE;
			r.a = archive_shown(n, winner.archive);
			r.b = archive_shown(n, place.archive);
			// Between two archives the winner depends on the engine's way of ordering them, so
			// that is kept for the sentence.
			r.scan = search.fact->scan;
		}
		return r;
	}
	r.kind = why_kind::LATER_FOLDER;
	r.a = shown(n, found);
	r.b = shown(n, copy);
	r.c = folder_of_place(n.tree, winner);
	r.d = folder_of_place(n.tree, place);
	// A place without a folder name is told by its archive's name instead; a loose file there
	// leaves the name empty.
	if (r.c.empty())
		r.c = w.archive >= 0 ? n.tree.archives[w.archive].name : "";
	if (r.d.empty())
		r.d = c.archive >= 0 ? n.tree.archives[c.archive].name : "";
	return r;
}

// The copy most engines load (of those that load one): -1 for none.
int most_loaded(const slot_answer &answer)
{
	std::map<int, int> counts;
	int best = -1, best_count = 0;
	// Only a strictly higher count replaces the best, so in a tie the copy that reached the count
	// first wins, and the order of the engines matters. For copies 4, 7, 7, 4 the answer is 7: it
	// reaches two before 4 does. Engines that load nothing are not counted.
	for (const engine_answer &a : answer.engines)
		if (a.copy >= 0 && ++counts[a.copy] > best_count) {
			best = a.copy;
			best_count = counts[a.copy];
		}
	return best;
}

std::string joined(const std::vector<std::string> &texts, const char *joint)
{
	std::string text;
	for (const std::string &t : texts)
		text += (text.empty() ? "" : joint) + t;
	return text;
}

// The reasons `engines` (grouped by reason) give, joined by "; ".
std::string reasons_joined(const std::map<reason, engine_set> &reasons)
{
	std::vector<std::string> texts;
	for (const auto &[r, engines] : reasons)
		texts.push_back(reason_text(r, engines));
	return joined(texts, "; ");
}

// Gives two kinds of notes: first the copies that no engine loads, then the engines that part from
// the majority. The second kind measures each engine against one copy, that of most_loaded.
void note_copies(const noting &n, const std::vector<engine_search> &searches,
    std::vector<check_note> *notes)
{
	const slot_answer &answer = n.answer;
	engine_set all = 0;
	for (const engine_answer &a : answer.engines)
		all |= set_of(a.who);
	// A copy that no engine loads, and why, engine by engine.
	for (int copy : answer.copies) {
		const bool loaded = std::any_of(answer.engines.begin(), answer.engines.end(),
		    [&](const engine_answer &a) { return a.copy == copy; });
		if (loaded)
			continue;
		std::map<reason, engine_set> reasons;
		for (std::size_t i = 0; i < answer.engines.size(); i++) {
			const engine_answer &a = answer.engines[i];
			// a.copy may be -1 here, for an engine that loads none of the copies. Engines with
			// equal reasons fall into one entry, so the sentence gives each reason once with all
			// its engines.
			reasons[why_not(n, searches[i], copy, a.copy, a.copy_at)] |= set_of(a.who);
		}
		notes->push_back({ "not-loaded", all,
		    sentence(NOT_LOADED, shown(n, copy).c_str(),
			reasons_joined(reasons).c_str()) });
	}
	// The engines that load another copy than most do, or none, by the
	// copy and the reason.
	const int most = most_loaded(answer);
	// No engine loads anything, so there is no majority to differ from; the loop above has already
	// told of each copy.
	if (most < 0)
		return;
	std::map<std::pair<int, reason>, engine_set> others;
	for (std::size_t i = 0; i < answer.engines.size(); i++) {
		const engine_answer &a = answer.engines[i];
		// The question put to why_not is why this engine passes over the common copy, not why it
		// picked its own. If two engines load copy 3, one loads 5 and one loads none, two notes
		// follow, keyed by 5 and by -1.
		if (a.copy != most)
			others[{ a.copy, why_not(n, searches[i], most, a.copy, a.copy_at) }] |=
			    set_of(a.who);
	}
	for (const auto &[key, engines] : others) {
		const auto &[copy, r] = key;
		const std::string loads = copy >= 0 ? shown(n, copy) : NO_COPY;
		notes->push_back({ code_of(r.kind), engines,
		    sentence(LOADS_ANOTHER, titles(engines).c_str(),
			agreeing_with_bits(engines, LOAD), loads.c_str(), shown(n, most).c_str(),
			reason_text(r, engines).c_str()) });
	}
}

std::string effects_of(uint32_t flags, game names)
{
	std::vector<std::string> words;
	for (int bit = 0; bit < 32; bit++)
		if (flags >> bit & 1)
			words.push_back(bit_name(names, bit));
	// The names are joined by bare commas, and a value without bits is spelled out, so that the
	// sentence has no hole in it.
	return words.empty() ? "none" : joined(words, ",");
}

std::string hex(uint32_t flags)
{
	// Padded to eight digits: 0x4008 is shown as 0x00004008.
	return sentence("0x%08x", flags);
}

// Tells of other files drawn in the model's place. Drawing one, or being able to, is information
// that --strict lets pass; flags that change because of it are not, since that note leaves
// `information` false.
void note_replacements(const noting &n, const std::vector<engine_search> &searches, game names,
    std::vector<check_note> *notes)
{
	const slot_answer &answer = n.answer;
	// Who draws which replacement, and the settings that turn it off.
	std::map<int, std::pair<engine_set, std::vector<std::string>>> drawn;
	for (const engine_answer &a : answer.engines)
		if (a.replacement >= 0) {
			auto &[engines, settings] = drawn[a.replacement];
			engines |= set_of(a.who);
			// An engine with a replacement must have an entry in replacement_of, with a setting
			// that is not null, since a string is made from it. Engines that share a setting name
			// it once.
			const char *setting = replacement_of(a.who)->setting;
			if (std::find(settings.begin(), settings.end(), setting) == settings.end())
				settings.push_back(setting);
		}
	for (const auto &[file, who] : drawn) {
		const auto &[engines, settings] = who;
		notes->push_back({ "replacement", engines,
		    sentence(REPLACEMENT_DRAWN, titles(engines).c_str(),
			agreeing_with_bits(engines, DRAW), shown(n, file).c_str(),
			joined(settings, " and ").c_str(),
			agreeing_with_count(settings.size(), TURN)),
		    true });
	}
	// These notes are not grouped: the sentence names the engine's own setting and the flags it
	// would then have.
	for (const engine_answer &a : answer.engines)
		if (a.would_replace >= 0) {
			const replacement_fact *r = replacement_of(a.who);
			notes->push_back({ "replacement", set_of(a.who),
			    sentence(REPLACEMENT_WOULD, r->setting, titles(set_of(a.who)).c_str(),
				shown(n, a.would_replace).c_str(), hex(a.would_flags).c_str(),
				effects_of(a.would_flags, names).c_str()),
			    true });
		}
	// A replacement whose flags are not the .mdl's, for the engines that
	// use them.
	std::map<std::tuple<int, uint32_t, uint32_t>, engine_set> flags_used;
	for (std::size_t i = 0; i < answer.engines.size(); i++) {
		const engine_answer &a = answer.engines[i];
		if (a.replacement < 0 || a.copy < 0 || !a.flags_known)
			continue;
		// A copy that is not a Quake model counts as having no flags, and its header is not looked
		// at. A replacement with 0x08 over a model with 0x08 gives no note; over a model with 0 it
		// does.
		const uint32_t model = is_quake_model(n.tree, a.copy) ?
		    n.tree.files[a.copy].header.flags :
		    0;
		if (a.flags != model)
			flags_used[{ a.replacement, a.flags, model }] |= set_of(a.who);
		(void)searches;
	}
	for (const auto &[key, engines] : flags_used) {
		const auto &[file, flags, model] = key;
		notes->push_back({ "replacement-flags", engines,
		    sentence(REPLACEMENT_FLAGS, titles(engines).c_str(),
			agreeing_with_bits(engines, USE), hex(flags).c_str(),
			effects_of(flags, names).c_str(), shown(n, file).c_str(),
			hex(model).c_str(), effects_of(model, names).c_str()) });
	}
	// FTE's .md1 of the name.
	std::map<int, engine_set> md1;
	// flags_file can be a file of another kind, so the ending is tested before it is told as an
	// .md1.
	for (const engine_answer &a : answer.engines)
		if (a.flags_file >= 0 &&
		    ends_with_ignoring_case(n.tree.files[a.flags_file].name, MD1_ENDING))
			md1[a.flags_file] |= set_of(a.who);
	for (const auto &[file, engines] : md1)
		notes->push_back({ "md1-flags", engines,
		    sentence(MD1_FLAGS, shown(n, file).c_str(), titles(engines).c_str(),
			agreeing_with_bits(engines, TAKE),
			hex(n.tree.files[file].header.flags).c_str()),
		    true });
}

// Whether a file of the tree is named `stem` with any ending.
int named_with_any_ending(const noting &n, const std::string &stem)
{
	// Gives the index of the file, or -1. Index 0 is a real file, so callers test for >= 0. The
	// endings are tried in this order and the first one present wins, even when several images
	// share the stem.
	for (const char *ending :
	    { ".tga", ".png", ".jpg", ".jpeg", ".pcx", ".dds", ".ktx", ".lmp" }) {
		const auto found = n.index.find(stem + ending);
		if (found != n.index.end())
			return found->second.front();
	}
	return -1;
}

void note_skins(const noting &n, const skin_reader &layouts, const alpha_reader &alpha,
    std::vector<check_note> *notes)
{
	const slot_answer &answer = n.answer;
	// Takes the last four characters for the ending, so the name must have one of that length:
	// progs/player.mdl becomes progs/player.
	const std::string stem = answer.name.substr(0, answer.name.size() - 4);
	std::map<std::string, engine_set> settings_of;
	engine_set drawing = 0;
	for (const engine_answer &a : answer.engines)
		if (!a.skins.empty()) {
			drawing |= set_of(a.who);
			const skin_fact *s = skins_of(a.who);
			// An engine may have no setting that turns its outside skins off. If that holds for
			// all of them, the sentence says "nothing", which below counts as one for the verb.
			if (s->setting != nullptr)
				settings_of[s->setting] |= set_of(a.who);
		}
	if (drawing != 0) {
		std::vector<std::string> settings;
		for (const auto &[setting, engines] : settings_of)
			settings.push_back(setting);
		notes->push_back({ "external-skins", drawing,
		    sentence(EXTERNAL_SKINS, titles(drawing).c_str(),
			agreeing_with_bits(drawing, DRAW),
			settings.empty() ? "nothing" : joined(settings, " and ").c_str(),
			agreeing_with_count(settings.size() == 0 ? 1 : settings.size(), TURN)),
		    true });
	}
	// Each engine's images, by what they lose.
	std::map<int, engine_set> no_glow, no_colours, blended_alpha, refused;
	engine_set keeps_glow = 0;
	for (const engine_answer &a : answer.engines) {
		// Comes before the test for no skins, because an engine that refused its image may have no
		// other left to draw.
		if (a.refused_skin >= 0)
			refused[a.refused_skin] |= set_of(a.who);
		if (a.skins.empty())
			continue;
		const skin_fact *s = skins_of(a.who);
		const skin_layout layout = layouts(a.copy);
		for (int image : a.skins) {
			const std::string name = lowered(n.tree.files[image].name);
			const std::size_t dot = name.rfind('.');
			const std::string base = name.substr(0, dot);
			// Companion images add to another image and are not judged themselves; without this, a
			// _glow image would be reported as lacking its own glow.
			const bool companion = base.ends_with("_glow") || base.ends_with("_luma") ||
			    base.ends_with("_pants") || base.ends_with("_shirt");
			if (companion)
				continue;
			const auto has_companion = [&](const char *suffix) {
				return std::any_of(a.skins.begin(), a.skins.end(), [&](int other) {
					const std::string o = lowered(n.tree.files[other].name);
					// Compares only the beginning, so the companion may have another ending than
					// its image: player.mdl_0.tga is completed by player.mdl_0_glow.png. Only
					// images that this same engine draws are looked at.
					return o.rfind(base + suffix, 0) == 0;
				});
			};
			if (layout.glows && !has_companion("_glow") && !has_companion("_luma")) {
				// Engines that keep the glow get no note of their own; they are named as the
				// contrast in the notes of those that lose it. That is why the notes are written
				// only after all engines have been gone through.
				if (s->glow_kept_without)
					keeps_glow |= set_of(a.who);
				else
					no_glow[image] |= set_of(a.who);
			}
			if (s->team_colours && answer.name == PLAYER_MODEL &&
			    !has_companion("_pants") && !has_companion("_shirt"))
				no_colours[image] |= set_of(a.who);
			// Bit 14 (0x4000) is holey. The image's alpha is asked for only when the model lacks
			// that flag.
			const bool holey = (n.tree.files[a.copy].header.flags >> 14 & 1) != 0;
			if (!holey && alpha(image))
				blended_alpha[image] |= set_of(a.who);
		}
	}
	for (const auto &[image, engines] : no_glow) {
		const std::string kept = keeps_glow == 0 ?
		    std::string() :
		    sentence(GLOW_KEPT, titles(keeps_glow).c_str(),
			agreeing_with_bits(keeps_glow, KEEP));
		notes->push_back({ "skin-no-glow", engines,
		    sentence(SKIN_NO_GLOW, titles(engines).c_str(),
			agreeing_with_bits(engines, DRAW), shown(n, image).c_str(),
			kept.c_str()) });
	}
	for (const auto &[image, engines] : no_colours)
		notes->push_back({ "skin-colours", engines,
		    sentence(SKIN_COLOURS, titles(engines).c_str(),
			agreeing_with_bits(engines, DRAW), shown(n, image).c_str()) });
	for (const auto &[image, engines] : blended_alpha) {
		engine_set blending = 0, cutting = 0;
		for (int e = 0; e < QUAKE_ENGINE_COUNT; e++)
			if (has(engines, static_cast<engine>(e)))
				(skins_of(static_cast<engine>(e))->alpha_blended ?
					blending :
					cutting) |= set_of(static_cast<engine>(e));
		// The note is about a difference: when all the engines that draw the image blend it, or
		// all cut it, there is nothing to tell.
		if (blending == 0 || cutting == 0)
			continue;
		notes->push_back({ "skin-alpha", engines,
		    sentence(SKIN_ALPHA, shown(n, image).c_str(), titles(blending).c_str(),
			agreeing_with_bits(blending, DRAW), titles(cutting).c_str(),
			agreeing_with_bits(cutting, DRAW)) });
	}
	for (const auto &[image, engines] : refused)
		notes->push_back({ "skin-refused", engines,
		    sentence(SKIN_REFUSED, titles(engines).c_str(),
			agreeing_with_bits(engines, FIND), shown(n, image).c_str(),
			agreeing_with_bits(engines, DO)) });
	// What the skins of the copy most engines load make of the images.
	const int most = most_loaded(answer);
	// From here on the names are judged against the skins of one copy, so there must be a common
	// copy and it must be a Quake model.
	if (most < 0 || !is_quake_model(n.tree, most))
		return;
	const skin_layout layout = layouts(most);
	engine_set grouping = 0, singles = 0, extra = 0, player_own = 0;
	for (const engine_answer &a : answer.engines) {
		const skin_fact *s = skins_of(a.who);
		// Unlike the loops above, this one meets engines that draw no outside skins, and those may
		// have no entry at all.
		if (s == nullptr)
			continue;
		(s->groups ? grouping : singles) |= set_of(a.who);
		if (s->extra_skins)
			extra |= set_of(a.who);
		if (s->player_ignored && answer.name == PLAYER_MODEL)
			player_own |= set_of(a.who);
	}
	// An unknown layout ends the loop at once. For skin 1 of progs/flame.mdl an image
	// progs/flame.mdl_1 with any ending is looked for, and the sentence also gets the name
	// progs/flame.mdl_1_0 for the engines that number the images of a group.
	for (std::size_t i = 0; layout.known && i < layout.images.size(); i++) {
		if (layout.images[i] == 0)
			continue;
		const std::string skin = stem + ".mdl_" + std::to_string(i);
		const int image = named_with_any_ending(n, skin);
		if (image >= 0 && grouping != 0)
			notes->push_back({ "skin-group", grouping | singles,
			    sentence(SKIN_GROUP, static_cast<int>(i), shown(n, image).c_str(),
				titles(grouping).c_str(),
				(answer.name + "_" + std::to_string(i) + "_0").c_str(),
				titles(singles).c_str()) });
	}
	if (extra != 0)
		for (const engine_answer &a : answer.engines) {
			// The number of skins is that of the common copy, so an engine that loads another copy
			// cannot be measured by it.
			if (!has(extra, a.who) || a.copy != most)
				continue;
			std::vector<std::string> past;
			for (int image : a.skins) {
				const std::string name = lowered(n.tree.files[image].name);
				const std::size_t under = name.rfind('_');
				// atoi stops at the dot, so player.mdl_2.tga gives 2. Skins are numbered from 0:
				// in a model with two, number 2 is the first past the end. A further underscore
				// after the model's name, as in player.mdl_2_glow or player.mdl_2_1, rules the
				// image out.
				const int number = std::atoi(name.c_str() + under + 1);
				if (name.rfind(answer.name + "_", 0) == 0 &&
				    number >= static_cast<int>(layout.images.size()) &&
				    name.find('_', answer.name.size() + 1) == std::string::npos)
					past.push_back(shown(n, image));
			}
			if (!past.empty())
				notes->push_back({ "skin-extra", set_of(a.who),
				    sentence(SKIN_EXTRA, titles(set_of(a.who)).c_str(),
					agreeing_with_bits(set_of(a.who), ADD),
					listed(past).c_str(),
					static_cast<int>(layout.images.size())),
				    true });
		}
	if (player_own != 0) {
		const int image = named_with_any_ending(n, answer.name + "_0");
		if (image >= 0)
			notes->push_back({ "skin-colours", player_own,
			    sentence(PLAYER_OWN_SKIN, titles(player_own).c_str(),
				agreeing_with_bits(player_own, DRAW), shown(n, image).c_str()),
			    true });
	}
	// Images named as no engine names a skin: the model's name without its
	// ending, then the skin's number.
	const std::string unread = named_with_any_ending(n, stem + "_0") >= 0 ? stem + "_0" : "";
	if (!unread.empty())
		notes->push_back({ "skin-unread", grouping | singles,
		    sentence(SKIN_UNREAD, shown(n, named_with_any_ending(n, unread)).c_str(),
			(answer.name + "_0").c_str()) });
	// The .skin files of the name.
	const auto skin_file = n.index.find(answer.name + "_0.skin");
	// Told only when DarkPlaces or FTE is among the engines. The others named beside them are
	// those with an entry in skins_of, and Ironwail, which is added by name whether it has one or
	// not.
	if (skin_file != n.index.end()) {
		engine_set replacing = 0;
		for (const engine_answer &a : answer.engines)
			if (a.who == engine::DARKPLACES || a.who == engine::FTE)
				replacing |= set_of(a.who);
		const engine_set others = (grouping | singles | set_of(engine::IRONWAIL)) &
		    ~replacing;
		if (replacing != 0)
			notes->push_back({ "skin-file", replacing | others,
			    sentence(SKIN_FILE, shown(n, skin_file->second.front()).c_str(),
				titles(replacing).c_str(), agreeing_with_bits(replacing, REPLACE),
				titles(others).c_str()),
			    true });
	}
}

// Finds archives whose order an engine leaves open and which hold rival copies of this model.
// Within one folder it takes two such archives to matter; a single one has no rival there.
void note_orders(const noting &n, const std::vector<engine_search> &searches,
    std::vector<check_note> *notes)
{
	std::map<std::vector<int>, engine_set> unordered;
	for (const engine_search &search : searches) {
		std::map<int, std::vector<int>> by_folder;
		for (int archive : search.unordered)
			for (int copy : n.answer.copies)
				if (n.tree.files[copy].archive == archive) {
					std::vector<int> &held =
					    by_folder[n.tree.archives[archive].folder];
					// An archive can hold several copies of the name. Listed twice, it would pass
					// for two archives in the size test below.
					if (std::find(held.begin(), held.end(), archive) ==
					    held.end())
						held.push_back(archive);
				}
		for (const auto &[folder, archives] : by_folder)
			if (archives.size() > 1)
				unordered[archives] |= set_of(search.who);
	}
	for (const auto &[archives, engines] : unordered) {
		std::vector<std::string> names;
		for (int a : archives)
			names.push_back(archive_shown(n, a));
		notes->push_back({ "order-undefined", engines,
		    sentence(ORDER_UNDEFINED, listed(names).c_str(), titles(engines).c_str(),
			agreeing_with_bits(engines, READ)) });
	}
}

}  // namespace

std::vector<check_note> slot_notes(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const slot_answer &answer, const std::string &root,
    game names, const skin_reader &layouts, const alpha_reader &alpha)
{
	std::vector<check_note> notes;
	const noting n{ tree, index, answer, root };
	// The notes come out in the order of these calls.
	note_copies(n, searches, &notes);
	note_orders(n, searches, &notes);
	note_replacements(n, searches, names, &notes);
	note_skins(n, layouts, alpha, &notes);
	return notes;
}

std::vector<check_note> copy_notes(const quake_tree &tree, const slot_answer &answer,
    const std::string &root, game names, const census_reader &census)
{
	std::map<int, engine_set> loaders;
	// An engine that refuses the copy, or draws a replacement for it, does not show the model
	// itself, so the model's own checks do not concern it.
	for (const engine_answer &a : answer.engines)
		if (a.copy >= 0 && !a.refused && a.replacement < 0)
			loaders[a.copy] |= set_of(a.who);
	std::vector<check_note> notes;
	for (const auto &[copy, engines] : loaders) {
		mdl_header header;
		model_census counted;
		// A copy that cannot be counted gets no notes here. On success header.known must be set,
		// since the next line reads it.
		if (!census(copy, &header, &counted))
			continue;
		const game shown = header.known->hexen2 ? game::HEXEN2 : names;
		for (check_note note : notes_for(header, shown, counted)) {
			// notes_for answers for all engines that load the format; here the sets are cut down
			// to those that load this very copy. `refusing` is cut too, so that it names no engine
			// outside them. The loop's copy of the note can be changed and moved from freely.
			note.engines &= engines;
			note.refusing &= engines;
			if (note.engines == 0)
				continue;
			note.text = sentence(COPY_NOTE,
			    shown_path(tree, copy, root, FOLDER_SEPARATOR).c_str(),
			    note.text.c_str());
			notes.push_back(std::move(note));
		}
	}
	return notes;
}

// `engine` is an index into both `searches` and answer.engines, not a value of the enumeration.
// `copy` must be one that this engine does not load, as why_not starts from that.
std::string not_loaded_text(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const slot_answer &answer, std::size_t engine,
    int copy, const std::string &root)
{
	const noting n{ tree, index, answer, root };
	const engine_answer &a = answer.engines[engine];
	return reason_text(why_not(n, searches[engine], copy, a.copy, a.copy_at), set_of(a.who));
}

bool slot_differs(const slot_answer &answer)
{
	// When no engine loads a copy, `most` is -1 and equals every answer, so nothing differs. One
	// engine that loads none while others load one does count as a difference. Replacements and
	// skins play no part.
	const int most = most_loaded(answer);
	return std::any_of(answer.engines.begin(), answer.engines.end(),
	    [&](const engine_answer &a) { return a.copy != most; });
}
