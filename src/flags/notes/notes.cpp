/*
 * Turns a model's header and the counts of its skins and shape into notes, each with the set of
 * engines it concerns. notes_for works out which engines load the format and which of those read
 * its flags, and passes the second set to helpers that append to one shared list; the notes of
 * load.cpp follow them. The helpers gather engines that behave alike into one set, so that a
 * sentence can name them together. A note left with no engine is taken out at the end.
 * strict_failure and keep_notes_of then judge or thin a finished list.
 */
#include "flags/notes/notes.h"

#include <algorithm>
#include <utility>

#include "flags/notes/load.h"
#include "flags/notes/texts.h"
#include "flags/notes/words.h"

namespace {

// The bit of holey.
const int HOLEY = effect_bit(game::QUAKE, "holey");

// The engines of `loaders` whose holey makes exactly the indices `zero`
// and `white` (0, 255) see-through in the game `g`.
engine_set holey_engines(engine_set loaders, game g, bool zero, bool white)
{
	engine_set set = 0;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		if (has(loaders, e) && holey_cuts(e, g, 0) == zero &&
		    holey_cuts(e, g, 255) == white)
			set |= set_of(e);
	}
	return set;
}

// Sorts the engines by which of the indices 0 and 255 they cut, then asks whether a skin lacks
// what they cut. At most three notes come of it: for engines that cut neither, for those that cut
// 255 alone, and, with Hexen II's names, for those that cut 0 alone or both.
void holey_notes(const mdl_header &header, game names, engine_set loaders, skins_problem problem,
    const skin_census &skins, std::vector<check_note> *notes)
{
	if (!(header.flags >> HOLEY & 1))
		return;
	const engine_set none = holey_engines(loaders, names, false, false);
	if (none != 0)
		notes->push_back({ "holey-ignored", none,
		    sentence(HOLEY_IGNORED, titles(none).c_str(),
			agreeing_with_bits(none, SHOW)) });
	// The notes below rest on counts of the skins, so they need skins that could be read. The one
	// above needs the flag alone and is given even for a broken skin.
	if (problem != skins_problem::NONE)
		return;
	const engine_set at_255 = holey_engines(loaders, names, false, true);
	if (at_255 != 0 && skins.without_255 > 0)
		notes->push_back({ "holey-no-255", at_255,
		    sentence(HOLEY_NO_255,
			image_names(skins.first_without_255, skins.without_255).c_str(),
			agreeing_with_count(skins.without_255, HAVE), titles(at_255).c_str(),
			agreeing_with_bits(at_255, DRAW)) });
	if (names != game::HEXEN2)
		return;
	const engine_set at_0 = skins.without_0 > 0 ? holey_engines(loaders, names, true, false) :
						      engine_set{ 0 };
	const engine_set at_either = skins.without_either > 0 ?
	    holey_engines(loaders, names, true, true) :
	    engine_set{ 0 };
	if (at_0 == 0 && at_either == 0)
		return;
	// Where no engine cuts 0 alone, the images named are those with
	// neither index.
	const bool neither = at_0 == 0;
	const engine_set engines = at_0 | at_either;
	const uint64_t count = neither ? skins.without_either : skins.without_0;
	notes->push_back({ "holey-no-0", engines,
	    sentence(neither ? HOLEY_NO_0_OR_255 : HOLEY_NO_0,
		image_names(neither ? skins.first_without_either : skins.first_without_0, count)
		    .c_str(),
		agreeing_with_count(count, HAVE), titles(engines).c_str(),
		agreeing_with_bits(engines, DRAW)) });
}

// The bits that the engines of `loaders` drop when the model loads, a note
// for each group of engines that drop the same.
void dropped_notes(uint32_t flags, engine_set loaders, std::vector<check_note> *notes)
{
	engine_set told = 0;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		const uint32_t dropped = flags & ~kept_on_load(e);
		// An engine already told of belongs to an earlier group; without this test the second of
		// two alike would start a note of its own. With flags 0x103, an engine that keeps 0xff
		// drops 0x100, and one that keeps 0x1ff drops nothing and is passed over.
		if (!has(loaders, e) || has(told, e) || dropped == 0)
			continue;
		engine_set same = 0;
		// Starting at i is enough: an earlier engine with the same loss would have taken this one
		// into its own group.
		for (int j = i; j < ENGINE_COUNT; j++)
			if (has(loaders, static_cast<engine>(j)) &&
			    (flags & ~kept_on_load(static_cast<engine>(j))) == dropped)
				same |= 1u << j;
		told |= same;
		notes->push_back({ "dropped-bits", same,
		    sentence(DROPPED_BITS, bit_list(dropped).c_str(),
			agreeing_with_bits(dropped, ARE), titles(same).c_str()) });
	}
}

void trail_notes(uint32_t flags, engine_set loaders, std::vector<check_note> *notes)
{
	const uint32_t trails = flags & trail_bits();
	// Clearing the lowest set bit leaves zero when there are no trails or just one: 0x08 & 0x07 is
	// 0, and the function ends, while 0x0c & 0x0b is 0x08, so two trails compete.
	if ((trails & (trails - 1)) == 0)
		return;
	std::vector<std::string> set;
	for (int bit = 0; bit < 32; bit++)
		if (trails >> bit & 1)
			set.push_back(effect_name(game::QUAKE, bit));
	// The engines, grouped by the trail each draws.
	std::string drawn;
	engine_set told = 0;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		const char *trail = has(loaders, e) && !has(told, e) ? trail_drawn(e, flags) :
								       nullptr;
		if (trail == nullptr)
			continue;
		engine_set same = 0;
		for (int j = i; j < ENGINE_COUNT; j++) {
			const engine other = static_cast<engine>(j);
			const char *its = has(loaders, other) ? trail_drawn(other, flags) : nullptr;
			// The names are compared as text, not as pointers, so equal trails group wherever
			// their strings are stored.
			if (its != nullptr && std::string_view(its) == trail)
				same |= set_of(other);
		}
		drawn += (told == 0 ? "" : "; ") +
		    sentence(TRAIL_DRAWN, titles(same).c_str(), agreeing_with_bits(same, DRAW),
			trail);
		told |= same;
	}
	if (told != 0)
		notes->push_back({ "several-trails", told,
		    sentence(SEVERAL_TRAILS, word_list(set).c_str(), drawn.c_str()) });
}

// Of the bits beyond Quake's own that engines give meanings, each that the
// engines which load the model and keep the bit treat differently: two
// meanings, or a meaning in one and none in another.
void meaning_notes(uint32_t flags, engine_set loaders, std::vector<check_note> *notes)
{
	const uint32_t bits = flags & meaning_bits();
	std::string text;
	engine_set told = 0;
	for (int bit = 0; bit < 32; bit++) {
		if (!(bits >> bit & 1))
			continue;
		// The engines that give the bit a meaning, grouped by it, and those
		// that keep it and do nothing with it.
		std::vector<std::pair<std::string, engine_set>> readings;
		engine_set nothing = 0;
		for (int i = 0; i < ENGINE_COUNT; i++) {
			const engine e = static_cast<engine>(i);
			// An engine outside `loaders` counts as dropping the bit, so that it joins neither the
			// readings nor `nothing`.
			const bit_use use = has(loaders, e) ? engine_use(e, bit) : bit_use::DROPPED;
			if (use == bit_use::NOTHING)
				nothing |= set_of(e);
			if (use != bit_use::READS)
				continue;
			const std::string reading = engine_reading(e, bit);
			const auto same = std::find_if(readings.begin(), readings.end(),
			    [&](const auto &r) { return r.first == reading; });
			if (same != readings.end())
				same->second |= set_of(e);
			else
				readings.push_back({ reading, set_of(e) });
		}
		// There is no difference to tell when no engine reads the bit, or when all that keep it
		// read it alike. One reading beside an engine that does nothing with the bit is a
		// difference, and so are two readings.
		if (readings.empty() || (readings.size() == 1 && nothing == 0))
			continue;
		std::vector<std::string> means;
		for (const auto &[reading, set] : readings) {
			means.push_back(sentence(MEANS_IN, reading.c_str(), titles(set).c_str()));
			told |= set;
		}
		told |= nothing;
		// All the bits share one note, so `text` and `told` gather over the whole loop; a bit's
		// engines are added only once it is known to differ.
		text += text.empty() ? "" : "; ";
		text += nothing == 0 ? sentence(BIT_MEANS, bit, listed(means).c_str()) :
				       sentence(BIT_MEANS_NOTHING, bit, listed(means).c_str(),
					   titles(nothing).c_str());
	}
	if (told != 0)
		notes->push_back({ "meaning-differs", told, text });
}

}  // namespace

std::vector<check_note> notes_for(const mdl_header &header, game names, const model_census &census)
{
	const skins_problem problem = census.skins_fault;
	const skin_census &skins = census.skins;
	std::vector<check_note> notes;
	const engine_set loaders = engines_loading(header.format);
	// The engines that load the model and read its flags; the others give
	// it none.
	const engine_set readers = engines_reading_flags(header.format);
	// load_notes reads header.known without a test of its own, so this return must stay ahead of
	// that call as well as of the uses below.
	if (header.known == nullptr)
		return notes;
	// What holey makes see-through is of Quake's own skins.
	const bool alias = header.known->alias;
	if (alias)
		holey_notes(header, names, readers, problem, skins, &notes);
	// These engines load the model but take no flags from it. They are told so once here, and are
	// left out of the notes on single bits below.
	const engine_set ignoring = loaders & ~readers;
	if (header.flags != 0 && ignoring != 0)
		notes.push_back({ "flags-ignored", ignoring,
		    sentence(FLAGS_IGNORED, titles(ignoring).c_str(),
			agreeing_with_bits(ignoring, GIVE), header.known->title) });
	dropped_notes(header.flags, readers, &notes);
	trail_notes(header.flags, readers, &notes);
	meaning_notes(header.flags, readers, &notes);
	const uint32_t unread = header.flags & unread_bits();
	if (unread != 0)
		notes.push_back({ "unread-bits", readers,
		    sentence(UNREAD_BITS, bit_list(unread).c_str(),
			agreeing_with_bits(unread, ARE)) });
	// At most one of the two is given: a fault in the skins hides one in the shape, just as
	// load_notes treats the shape as unread when the skins are.
	if (alias && problem != skins_problem::NONE)
		notes.push_back({ "skins-unreadable", loaders,
		    sentence(SKINS_UNREADABLE, skins_problem_text(problem)) });
	else if (alias && census.shape_fault != shape_problem::NONE)
		notes.push_back({ "shape-unreadable", loaders,
		    sentence(SHAPE_UNREADABLE, shape_problem_text(census.shape_fault)) });
	for (check_note &note : load_notes(header, names, census))
		notes.push_back(std::move(note));
	// A set can be empty here: "unread-bits", for one, is pushed with `readers` even when no
	// engine reads the flags of this format.
	std::erase_if(notes, [](const check_note &note) { return note.engines == 0; });
	return notes;
}

bool strict_failure(const std::vector<check_note> &notes)
{
	return std::any_of(notes.begin(), notes.end(),
	    [](const check_note &note) { return !note.information; });
}

// Drops whole notes only. One that stays keeps its full set of engines and its text, which may
// name others beside `e`.
void keep_notes_of(std::vector<check_note> *notes, engine e)
{
	std::erase_if(*notes, [e](const check_note &note) { return !has(note.engines, e); });
}
