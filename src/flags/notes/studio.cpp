/*
 * Turns a studio model's census into notes, by way of the single entry studio_notes. Each
 * condition found in the header or the textures selects a check; the check's row gives the note
 * its code and engines, and a format of texts.h gives the words. Notes come out in a fixed order:
 * the model's flags, its length, its texture file, each texture in turn, then the count over all
 * textures. The census's header and textures are dereferenced untested, so both must be set.
 */
#include "flags/notes/studio.h"

#include <bit>

#include "flags/facts/studio_checks.h"
#include "flags/facts/studio_flags.h"
#include "flags/notes/texts.h"
#include "flags/notes/words.h"

namespace {

constexpr agreeing TEXTURES_ARE = { "textures are", "texture is" };

// The flags of the textures' bits named `name`.
uint32_t texture_bit(const char *name)
{
	// The shift is defined for bits 0 to 31 alone, so `name` must be one that gives such a bit.
	return 1u << studio_bit_of(studio_word::TEXTURE, name);
}

check_note note_of(studio_check_kind kind, std::string text)
{
	// The note is for the certain and the likely engines together; a sentence that tells them
	// apart takes the two sets from the row itself.
	const studio_check &check = studio_check_of(kind);
	return { check.code, check.engines | check.likely, std::move(text) };
}

// The engines of a check by their own names, and the word that agrees
// with them.
std::string engines_of(studio_check_kind kind)
{
	return titles(studio_check_of(kind).engines, STUDIO_ENGINE_ORDER);
}

const char *agreeing_engines(studio_check_kind kind, agreeing word)
{
	return agreeing_with_bits(studio_check_of(kind).engines, word);
}

// The notes of bits 16 to 31 of the word `flags` of `word` that Xash3D
// alone gives a meaning, of `what` ("the model's flags").
void xash3d_notes(studio_word word, uint32_t flags, const std::string &what,
    std::vector<check_note> *notes)
{
	const studio_check_kind kind = studio_check_kind::XASH3D_BITS;
	const engine_set others = STUDIO_ENGINES & ~studio_check_of(kind).engines;
	// Each pass clears the lowest bit set: 0x50000 gives bit 16, then 0x40000 gives bit 18, then 0
	// ends the loop, so countr_zero never sees 0.
	for (uint32_t bits = flags; bits != 0; bits &= bits - 1) {
		const int bit = std::countr_zero(bits);
		const studio_bit *row = studio_bit_row(word, bit);
		// The low bits are walked too; it is the row's xash3d_alone text that decides which bits
		// get a note.
		if (row != nullptr && row->xash3d_alone != nullptr)
			notes->push_back(note_of(kind,
			    sentence(OWN_BIT, bit, what.c_str(), engines_of(kind).c_str(),
				row->xash3d_alone, titles(others, STUDIO_ENGINE_ORDER).c_str(),
				agreeing_with_bits(others, DO))));
	}
}

// The word that agrees with `count` things, none or more than one taking
// the word for many.
const char *agreeing_with_number(int count, agreeing word)
{
	return count == 1 ? word.one : word.many;
}

}  // namespace

std::vector<check_note> studio_notes(const studio_census &census)
{
	std::vector<check_note> notes;
	const mdl_header &header = *census.header;
	xash3d_notes(studio_word::MODEL, header.flags, MODEL_WORD, &notes);
	// A size of 0 or less leaves nothing to compare the length field with.
	if (census.size > 0 && header.studio.length != census.size)
		notes.push_back(note_of(studio_check_kind::LENGTH_NOT_SIZE,
		    sentence(LENGTH_NOT_SIZE, header.studio.length, census.size,
			engines_of(studio_check_kind::LENGTH_NOT_SIZE).c_str(),
			agreeing_engines(studio_check_kind::LENGTH_NOT_SIZE, READ))));
	// Both cases share one check and differ in the sentence alone, whose two formats must
	// therefore take the same arguments.
	if (census.from == textures_from::MISSING ||
	    census.from == textures_from::NOT_A_TEXTURE_FILE)
		notes.push_back(note_of(studio_check_kind::TEXTURE_FILE_MISSING,
		    sentence(census.from == textures_from::MISSING ? TEXTURE_FILE_ELSEWHERE :
								     NOT_A_TEXTURE_FILE,
			census.texture_file.c_str(),
			engines_of(studio_check_kind::TEXTURE_FILE_MISSING).c_str(),
			agreeing_engines(studio_check_kind::TEXTURE_FILE_MISSING, LOAD))));
	const uint32_t chrome = texture_bit("chrome"), additive = texture_bit("additive"),
		       masked = texture_bit("masked");
	int additive_count = 0, opaque_count = 0;
	for (const studio_texture &t : *census.textures) {
		if ((t.flags & masked) && t.see_through == 0) {
			const studio_check &check = studio_check_of(
			    studio_check_kind::MASKED_NO_255);
			notes.push_back(note_of(check.kind,
			    sentence(MASKED_NO_255, t.name.c_str(),
				titles(check.engines, STUDIO_ENGINE_ORDER).c_str(),
				agreeing_with_bits(check.engines, MAKE),
				titles(check.likely, STUDIO_ENGINE_ORDER).c_str())));
		}
		// One side that differs is enough.
		if ((t.flags & chrome) && (t.width != CHROME_SIZE || t.height != CHROME_SIZE)) {
			const studio_check &check = studio_check_of(studio_check_kind::CHROME_SIZE);
			// The viewer is not one of the engines, so titles cannot name it: the list is built by
			// hand, the engines in their usual order and the viewer last.
			std::vector<std::string> drawing;
			for (engine e : STUDIO_ENGINE_ORDER)
				if (has(check.engines, e))
					drawing.push_back(engine_title(e));
			drawing.push_back(THE_SDK_VIEWER);
			notes.push_back(note_of(check.kind,
			    sentence(CHROME_SIZE_DIFFERS, t.name.c_str(), t.width, t.height,
				listed(drawing).c_str(), CHROME_SIZE, CHROME_SIZE,
				titles(check.likely, STUDIO_ENGINE_ORDER).c_str())));
		}
		xash3d_notes(studio_word::TEXTURE, t.flags, sentence(TEXTURE_WORD, t.name.c_str()),
		    &notes);
		// A texture both additive and chrome counts on neither side. With one additive, one
		// additive and chrome, and one plain, the counts are 1 and 1, and a tie gives no note.
		if ((t.flags & additive) && !(t.flags & chrome))
			additive_count++;
		else if (!(t.flags & additive))
			opaque_count++;
	}
	if (additive_count > opaque_count)
		notes.push_back(note_of(studio_check_kind::ADDITIVE_MODEL,
		    sentence(ADDITIVE_MODEL, additive_count,
			agreeing_with_number(additive_count, TEXTURES_ARE), opaque_count,
			agreeing_with_number(opaque_count, ARE),
			engines_of(studio_check_kind::ADDITIVE_MODEL).c_str(),
			agreeing_engines(studio_check_kind::ADDITIVE_MODEL, DRAW))));
	return notes;
}
