#include "flags/slots/slots.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "format/names.h"

namespace {

std::string_view file_part(std::string_view name)
{
	const std::size_t slash = name.rfind('/');
	return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// What a replacement of this ending must be to load as one.
bool loads_as(const copy_header &h, const char *ending)
{
	if (!h.read)
		return false;
	if (h.problem == header_problem::NO_FLAGS_FIELD)
		return (std::strcmp(ending, ".md2") == 0 &&
			   std::strcmp(h.flagless->name, "MD2") == 0) ||
		    (std::strcmp(ending, ".md5mesh") == 0 &&
			std::strcmp(h.flagless->name, "MD5mesh") == 0);
	if (h.problem != header_problem::NONE)
		return false;
	return (std::strcmp(ending, ".md3") == 0 &&
		   std::strcmp(h.format->identifier, "IDP3") == 0) ||
	    (std::strcmp(ending, ".iqm") == 0 &&
		std::strcmp(h.format->identifier, "INTERQUAKEMODEL") == 0);
}

// What the answers of one slot are made of: its name and its files, and
// the files of the names made of it (another ending, a skin's), each
// looked up once.
struct slot_names {
	const tree_index &index;
	const std::string *slot = nullptr;
	const std::vector<int> *copies = nullptr;
	std::vector<std::pair<const char *, const std::vector<int> *>> endings;
	std::string name;  // the name made for the last lookup

	void start(const std::string &of, const std::vector<int> &files)
	{
		slot = &of;
		copies = &files;
		endings.clear();
	}
	const std::vector<int> *files(std::string_view of)
	{
		return of == *slot ? copies : files_named(index, of);
	}
	// The files of the slot's name with `ending` for ".mdl", in `name`.
	const std::vector<int> *with(const char *ending)
	{
		name.assign(*slot, 0, slot->size() - std::strlen(MODEL_ENDING));
		name += ending;
		for (const auto &[seen, found] : endings)
			if (std::strcmp(seen, ending) == 0)
				return found;
		const std::vector<int> *found = files_named(index, name);
		endings.push_back({ ending, found });
		return found;
	}
};

// What one engine's answer is made of, as it is worked out.
struct answering {
	const quake_tree &tree;
	const engine_search &search;
	const std::string &slot;
	slot_names &names;
};

// The flags an engine takes from "the .mdl" (or from FTE's .md1 of the
// name): a Quake model's of version 6, none from anything else.
void flags_of_model(const quake_tree &tree, int file, engine_answer *a)
{
	a->flags_known = true;
	a->flags = is_quake_model(tree, file) ? tree.files[file].header.flags : 0;
	a->flags_file = is_quake_model(tree, file) ? file : -1;
}

// The engine's answer for the copy its search finds, and the flags it
// takes from it.
void answer_copy(const answering &w, engine_answer *a)
{
	a->copy = find_among(w.tree, w.names.files(w.slot), w.search, w.slot, &a->copy_at);
	if (a->copy < 0)
		return;
	const copy_header &h = w.tree.files[a->copy].header;
	const engine e = w.search.who;
	if (!h.read ||
	    (h.problem != header_problem::NONE && h.problem != header_problem::NO_FLAGS_FIELD)) {
		a->refused = true;
		return;
	}
	const char *format = h.problem == header_problem::NONE ? h.format->identifier :
								 h.flagless->name;
	if (!has(engines_loading(format), e)) {
		a->refused = true;
		return;
	}
	a->flags_known = true;
	// A model of no flags field, or one whose flags are 0 in FTE, takes
	// them from the Quake model of its name ending in .md1 (FTE's rule for
	// a model named .mdl that is not one).
	const bool from_md1 = h.problem == header_problem::NO_FLAGS_FIELD ?
	    has(flags_elsewhere(format).from_md1, e) :
	    e == engine::FTE && std::strcmp(format, "IDP3") == 0 && h.flags == 0;
	if (from_md1) {
		const std::vector<int> *md1s = w.names.with(MD1_ENDING);
		const int md1 = find_among(w.tree, md1s, w.search, w.names.name);
		if (md1 >= 0)
			flags_of_model(w.tree, md1, a);
		return;
	}
	if (h.problem == header_problem::NONE && has(engines_reading_flags(format), e)) {
		a->flags = h.flags;
		a->flags_file = a->copy;
	}
}

// The replacement engine `e` draws by its row `r`, where it draws one: its
// file and where along the search, and whether it was taken from an
// earlier folder (the last ending tried); -1 for none.
int pick_replacement(const answering &w, const replacement_fact &r, const engine_answer &a, int *at,
    bool *anyway)
{
	*anyway = false;
	if (r.needs_model) {
		if (a.copy < 0 || a.refused)
			return -1;
		const copy_header &h = w.tree.files[a.copy].header;
		if (h.problem != header_problem::NONE || !h.format->alias)
			return -1;
	}
	const search_place *model = a.copy >= 0 ? &w.search.places[a.copy_at] : nullptr;
	int picked = -1;
	int last = 0;
	while (last < 3 && r.endings[last] != nullptr)
		last++;
	for (int k = 0; k < last; k++) {
		int found_at = -1;
		const std::vector<int> *files = w.names.with(r.endings[k]);
		const int found = find_among(w.tree, files, w.search, w.names.name, &found_at);
		if (found < 0 || !loads_as(w.tree.files[found].header, r.endings[k]))
			continue;
		const search_place &place = w.search.places[found_at];
		const bool allowed = model == nullptr ||
		    (r.not_deeper ? place.depth <= model->depth : place.rank >= model->rank);
		if (!allowed) {
			if (r.last_taken_anyway && k == last - 1 && picked < 0) {
				*anyway = true;
				*at = found_at;
				return found;
			}
			continue;
		}
		if (r.pick == replacement_pick::FIRST) {
			*at = found_at;
			return found;
		}
		if (picked < 0 || place.rank > w.search.places[*at].rank) {
			picked = found;
			*at = found_at;
		}
	}
	return picked;
}

// The flags an engine uses with the replacement `file`, of the ending its
// row lists at `k`.
void replacement_flags(const answering &w, flags_from from, int file, const engine_answer &a,
    bool *known, uint32_t *flags, int *flags_file)
{
	engine_answer model;
	if (a.copy >= 0)
		flags_of_model(w.tree, a.copy, &model);
	const copy_header &h = w.tree.files[file].header;
	const bool own = from == flags_from::OWN ||
	    (from == flags_from::OWN_OR_MODEL && h.flags != 0);
	*known = true;
	*flags = from == flags_from::NONE ? 0 : own ? h.flags : model.flags;
	*flags_file = from == flags_from::NONE ? -1 : own ? file : model.flags_file;
}

void answer_replacement(const answering &w, engine_answer *a)
{
	const replacement_fact *r = replacement_of(w.search.who);
	if (r == nullptr)
		return;
	int at = -1;
	bool anyway = false;
	const int found = pick_replacement(w, *r, *a, &at, &anyway);
	if (found < 0)
		return;
	int k = 0;
	while (!ends_with_ignoring_case(w.tree.files[found].name, r->endings[k]))
		k++;
	if (!r->on) {
		bool known;
		int from;
		a->would_replace = found;
		replacement_flags(w, r->flags[k], found, *a, &known, &a->would_flags, &from);
		return;
	}
	a->replacement = found;
	a->replacement_at = at;
	a->replacement_anyway = anyway;
	a->refused = false;
	replacement_flags(w, r->flags[k], found, *a, &a->flags_known, &a->flags, &a->flags_file);
}

// The name `pattern` makes for the slot and the skin `skin`: "{m}_{s}" is
// "progs/missile.mdl_0".
std::string skin_name(const char *pattern, const std::string &slot, const std::string &skin)
{
	std::string name;
	for (const char *p = pattern; *p != '\0'; p++) {
		if (p[0] == '{' && p[1] != '\0' && p[2] == '}') {
			name += p[1] == 'm' ? slot :
			    p[1] == 'f'     ? std::string(file_part(slot)) :
					      skin;
			p += 2;
		} else {
			name += *p;
		}
	}
	return name;
}

// The image engine `s` draws for the skin part `skin` ("0", "0_2",
// "0_glow"): the first of its names found, or the one of the highest
// folder; -1 for none. A name of the ending it refuses is given in
// `*refused` instead.
int pick_skin(const answering &w, const skin_fact &s, const engine_answer &a,
    const std::string &skin, int *refused)
{
	std::vector<std::string> names;
	for (const char *pattern : s.names)
		if (pattern != nullptr)
			for (const char *ending : s.endings)
				if (ending != nullptr)
					names.push_back(skin_name(pattern, w.slot, skin) + ending);
	for (const char *pattern : s.then)
		if (pattern != nullptr)
			names.push_back(skin_name(pattern, w.slot, skin));
	const int model_rank = w.search.places[a.copy_at].rank;
	int best = -1, best_at = -1;
	for (const std::string &name : names) {
		int at = -1;
		const int found = find_among(w.tree, w.names.files(name), w.search, name, &at);
		if (found < 0 || (s.not_below_model && w.search.places[at].rank < model_rank))
			continue;
		if (best < 0 || (s.highest_folder && at < best_at)) {
			best = found;
			best_at = at;
		}
		if (!s.highest_folder)
			break;
	}
	if (best >= 0 && s.refused_ending != nullptr &&
	    ends_with_ignoring_case(w.tree.files[best].name, s.refused_ending)) {
		*refused = best;
		return -1;
	}
	return best;
}

void answer_skins(const answering &w, const skin_layout &layout, engine_answer *a)
{
	const skin_fact *s = skins_of(w.search.who);
	if (s == nullptr || a->copy < 0 || a->refused || a->replacement >= 0)
		return;
	const copy_header &h = w.tree.files[a->copy].header;
	if (h.problem != header_problem::NONE || !h.format->alias)
		return;
	if (s->player_ignored && w.slot == PLAYER_MODEL)
		return;
	const int count = layout.known ? static_cast<int>(layout.images.size()) : h.skins;
	const auto add = [&](const std::string &part) {
		const int image = pick_skin(w, *s, *a, part, &a->refused_skin);
		if (image < 0)
			return false;
		a->skins.push_back(image);
		for (const char *glow : s->glows)
			if (glow != nullptr) {
				int unused = -1;
				const int g = pick_skin(w, *s, *a, part + glow, &unused);
				if (g >= 0) {
					a->skins.push_back(g);
					break;
				}
			}
		if (s->team_colours)
			for (const char *colour : { "_pants", "_shirt" }) {
				int unused = -1;
				const int c = pick_skin(w, *s, *a, part + colour, &unused);
				if (c >= 0)
					a->skins.push_back(c);
			}
		return true;
	};
	for (int i = 0; i < count; i++) {
		const int images = layout.known ? layout.images[i] : 0;
		if (images == 0)
			add(std::to_string(i));
		else if (s->groups)
			for (int j = 0; j < images; j++)
				add(std::to_string(i) + "_" + std::to_string(j));
	}
	// Skins past the model's own, each an image of its own.
	if (s->extra_skins)
		for (int i = count; i < count + 256 && add(std::to_string(i)); i++) {
		}
}

// The names, without their endings, of the tree's models of the endings
// of replacement models and of FTE's .md1.
std::set<std::string, std::less<>> models_of_other_endings(const tree_index &index)
{
	std::set<std::string, std::less<>> stems;
	std::vector<const char *> endings = { MD1_ENDING };
	for (const replacement_fact &r : replacement_facts())
		for (const char *ending : r.endings)
			if (ending != nullptr)
				endings.push_back(ending);
	for (const auto &[name, files] : index)
		for (const char *ending : endings)
			if (name.ends_with(ending))
				stems.insert(name.substr(0, name.size() - std::strlen(ending)));
	return stems;
}

// The file parts of the models that images in the tree may be skins of:
// "missile.mdl" for "progs/missile.mdl_0.tga".
std::set<std::string, std::less<>> skinned_models(const quake_tree &tree)
{
	std::set<std::string, std::less<>> parts;
	for (const tree_file &f : tree.files) {
		const std::string low = lowered(file_part(f.name));
		const std::size_t at = low.find(".mdl_");
		if (at != std::string::npos)
			parts.insert(low.substr(0, at + 4));
	}
	return parts;
}

}  // namespace

bool is_quake_model(const quake_tree &tree, int file)
{
	const copy_header &h = tree.files[file].header;
	return h.read && h.problem == header_problem::NONE &&
	    std::strcmp(h.format->identifier, "IDPO") == 0 && h.format->version == 6;
}

void for_each_slot(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const skin_reader &skins,
    const std::function<void(const slot_answer &answer)> &visit)
{
	// The names of models, in lower case already, in byte order.
	std::vector<const std::pair<const std::string, std::vector<int>> *> slots;
	for (const auto &entry : index)
		if (entry.first.ends_with(MODEL_ENDING))
			slots.push_back(&entry);
	std::sort(slots.begin(), slots.end(),
	    [](const auto *a, const auto *b) { return a->first < b->first; });
	const std::set<std::string, std::less<>> skinned = skinned_models(tree);
	const std::set<std::string, std::less<>> others = models_of_other_endings(index);
	std::map<int, skin_layout> layouts;
	slot_answer answer;
	slot_names names{ index, nullptr, nullptr, {}, {} };
	for (const auto *slot : slots) {
		answer.name = slot->first;
		answer.copies = slot->second;
		answer.engines.resize(searches.size());
		names.start(answer.name, answer.copies);
		const bool may_have_skins = skinned.find(file_part(answer.name)) != skinned.end();
		// Most names have no model of another ending beside them.
		const bool has_others =
		    others.find(std::string_view(answer.name).substr(0, answer.name.size() - 4)) !=
		    others.end();
		for (std::size_t i = 0; i < searches.size(); i++) {
			const engine_search &search = searches[i];
			engine_answer &a = answer.engines[i];
			a = engine_answer();
			a.who = search.who;
			const answering w{ tree, search, answer.name, names };
			answer_copy(w, &a);
			if (has_others)
				answer_replacement(w, &a);
			if (may_have_skins && a.copy >= 0 && skins_of(search.who) != nullptr) {
				auto known = layouts.find(a.copy);
				if (known == layouts.end())
					known = layouts.emplace(a.copy, skins(a.copy)).first;
				answer_skins(w, known->second, &a);
			}
		}
		visit(answer);
	}
}

std::vector<slot_answer> answer_slots(const quake_tree &tree, const tree_index &index,
    const std::vector<engine_search> &searches, const skin_reader &skins)
{
	std::vector<slot_answer> answers;
	for_each_slot(tree, index, searches, skins,
	    [&](const slot_answer &answer) { answers.push_back(answer); });
	return answers;
}
