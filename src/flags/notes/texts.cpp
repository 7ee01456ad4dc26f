/*
 * Formats the notes' sentences and words what engines do with a model that fails a check. Constant
 * tables, looked up by enum value through row_of, hold the words, each phrase in a form for
 * several engines and one for a single engine. check_clause makes the clause of one set of
 * engines, same_clause tells whether two rows would read alike, and check_sentence puts the joined
 * clauses between what the model has and what to do about it. A new enum value needs its row here
 * before it reaches these lookups, except a misdraw, which can fall back on its outcome.
 */
#include "flags/notes/texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "format/skins.h"
#include "format/table.h"

std::string sentence(const char *format, ...)
{
	// The first vsnprintf uses up `args`, so the second pass needs its own copy, taken before it;
	// each of the two lists needs its va_end.
	va_list args, again;
	va_start(args, format);
	va_copy(again, args);
	// With no buffer, vsnprintf only measures: "bit %d means %s" with 3 and "x" gives 13. A
	// negative length, its sign of an error, leaves the text empty, as 0 does.
	const int length = vsnprintf(nullptr, 0, format, args);
	std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
	// The extra 1 is room for the ending null, which lands on the string's own terminator; without
	// it the last character would be cut.
	if (length > 0)
		vsnprintf(text.data(), text.size() + 1, format, again);
	va_end(again);
	va_end(args);
	return text;
}

namespace {

// A code may serve several checks, as format-unsupported does, so it does not identify a row.
// Where a row is counted, its words follow a number and stay plural; elsewhere they stand alone,
// mostly with their own article. Advice, where given, takes the place of the count that loads
// everywhere.
const check_text TEXTS[] = {
	{ check::VERTICES, "too-many-vertices", "vertices", nullptr, true },
	{ check::TRIANGLES, "too-many-triangles", "triangles", nullptr, true },
	{ check::STRIPS, "long-strips", "triangles", nullptr, true },
	{ check::POSES, "too-many-poses", "poses (frames, each frame of a group counted)", nullptr,
	    true },
	{ check::FRAMES, "too-many-frames", "frames", nullptr, true },
	{ check::SKINS, "too-many-skins", "skins", nullptr, true },
	{ check::SKIN_HEIGHT, "skin-too-tall", "rows of skin", nullptr, true },
	{ check::SKIN_PIXELS, "skin-too-large", "pixels of skin", nullptr, true },
	{ check::FEW_VERTICES, "few-vertices", "fewer than 3 vertices", nullptr, false },
	{ check::NO_VERTICES, "no-vertices", "no vertex", nullptr, false },
	{ check::NO_TRIANGLES, "no-triangles", "no triangle", nullptr, false },
	{ check::NO_FRAMES, "no-frames", "no frame", nullptr, false },
	{ check::NO_SKINS, "no-skins", "no skin", nullptr, false },
	{ check::SKIN_WIDTH, "skin-width", "a skin whose width is no multiple of 4",
	    "make the width a multiple of 4", false },
	{ check::SKIN_ALIGNMENT, "skin-area", "a skin whose pixels are no multiple of 4",
	    "make the width a multiple of 4", false },
	{ check::MISSION_PACK, "format-unsupported", "a model of Hexen II's mission pack (RAPO)",
	    nullptr, false },
	{ check::SIXTEEN_BIT, "format-unsupported", "a model of 16-bit vertices (MD16)", nullptr,
	    false },
	{ check::MD3_FORMAT, "format-unsupported", "a model of Quake 3's format (MD3)", nullptr,
	    false },
	{ check::IQM_FORMAT, "format-unsupported", "an Inter-Quake model (IQM)", nullptr, false },
	{ check::SKIN_INTERVALS, "bad-interval", "a skin group's interval of 0 or less",
	    "give each image of a group a time after the one before", false },
	{ check::FRAME_INTERVALS, "bad-interval", "a frame group's interval of 0 or less",
	    "give each frame of a group a time after the one before", false },
	{ check::EMPTY_GROUPS, "empty-group", "a frame group of no frame", nullptr, false },
	{ check::SYNC_TYPE, "bad-synctype", "a sync type other than 0 and 1", "set it to 0",
	    false },
	{ check::SEAMS, "bad-onseam", "skin vertices whose onseam is neither 0 nor 0x20",
	    "set onseam to 0 or 0x20", true },
	{ check::CORNERS, "bad-vertex-index", "triangle corners naming no vertex of the model",
	    nullptr, true },
	{ check::NORMALS, "bad-normal", "vertices whose normal index is 162 or more",
	    "keep normal indices below 162", true },
	{ check::FRAME_NAMES, "unterminated-name", "frame names without an end",
	    "keep each frame name to 15 characters", true },
	{ check::BOUNDS, "bad-bounds", "frames whose bounds do not hold their vertices",
	    "set each frame's bounds from its vertices", true },
	{ check::SKIN_GROUPS, "skin-groups", "skin groups", nullptr, false },
	{ check::GLOW, "fullbright", "pixels of fullbright colours", nullptr, true, true },
	{ check::WHITE, "index-255", "pixels of index 255", nullptr, true },
};

// The fullbright colours' range, after their name.
constexpr char COLOURS[] = " (%d to %d)";

// What the engines of a row do, in the words that agree with one engine
// or more: how, or where the row says no more, its outcome.
const struct misdraw_words {
	// A misdraw without a row here is no error: words_of then takes the words of the outcome.
	misdraw how;
	agreeing words;
} MISDRAWS[] = {
	{ misdraw::TAKEN_FOR_A_MAP,
	    { "quit, their model loaders taking it for a map",
		"quits, its model loader taking it for a map" } },
	{ misdraw::REPLACEMENT_ONLY,
	    { "quit, loading it only as a .mdl's replacement",
		"quits, loading it only as a .mdl's replacement" } },
	{ misdraw::OVERFLOWS, { "overflow a fixed buffer", "overflows a fixed buffer" } },
	{ misdraw::OVERFLOWS_STRIPS,
	    { "can overflow their strip buffers", "can overflow its strip buffers" } },
	{ misdraw::CULLS, { "cull it wrongly", "culls it wrongly" } },
	{ misdraw::CLIPS, { "clip its triangles wrongly", "clips its triangles wrongly" } },
	{ misdraw::COPIES_NAMES, { "copy the name past its end", "copies the name past its end" } },
	{ misdraw::DIVIDES, { "divide by it", "divides by it" } },
	{ misdraw::MISREADS,
	    { "misread the rest of the model", "misreads the rest of the model" } },
	{ misdraw::GLOWS, { "draw them glowing in the dark", "draws them glowing in the dark" } },
	{ misdraw::LIT, { "draw them lit", "draws them lit" } },
};

// Nothing stands behind this table, so each outcome that gets this far must have a row. Two
// outcomes share the same words, and same_clause takes them as equal.
const struct outcome_words {
	outcome does;
	agreeing words;
} OUTCOMES[] = {
	{ outcome::QUITS, { "quit", "quits" } },
	{ outcome::ENDS_MAP, { "end the map", "ends the map" } },
	{ outcome::DROPS, { "drop the model", "drops the model" } },
	{ outcome::OUT_OF_BOUNDS,
	    { "read or write out of bounds", "reads or writes out of bounds" } },
	{ outcome::DRAWS_WRONG, { "draw it wrong", "draws it wrong" } },
	{ outcome::DRAWS_OTHERWISE, { "draw it wrong", "draws it wrong" } },
};

agreeing words_of(const limit_fact &f)
{
	// How an engine misdraws says more than the outcome, so it goes first: a row with CULLS reads
	// "culls it wrongly" whatever its outcome is.
	const misdraw_words *how = row_of(MISDRAWS, &misdraw_words::how, f.how);
	return how != nullptr ? how->words : row_of(OUTCOMES, &outcome_words::does, f.does)->words;
}

// The renderer of a row, of one engine or of more, after "in".
const struct renderer_words {
	// ANY has empty words, and check_clause leaves out the "in" for it.
	renderer where;
	agreeing words;
} RENDERERS[] = {
	{ renderer::ANY, { "", "" } },
	{ renderer::GL, { "their GL renderers", "its GL renderer" } },
	{ renderer::GL_OPAQUE_SKINS,
	    { "their GL renderers, for opaque skins", "its GL renderer, for opaque skins" } },
	{ renderer::SOFTWARE, { "their software renderers", "its software renderer" } },
};

const char *words_of(renderer where, bool many)
{
	const agreeing words = row_of(RENDERERS, &renderer_words::where, where)->words;
	return many ? words.many : words.one;
}

}  // namespace

const check_text &check_text_of(check what)
{
	// The result is dereferenced untested, so `what` must have a row. The reference is to the
	// constant table and stays valid.
	return *row_of(TEXTS, &check_text::what, what);
}

std::string check_clause(engine_set set, const limit_fact &f, bool first_limit, bool counted_check)
{
	// Clearing the lowest bit leaves something only where two or more are set: binary 0110 & 0101
	// is 0100, so many; 0100 & 0011 is 0, so one.
	const bool many = (set & (set - 1)) != 0;
	const agreeing words = words_of(f);
	std::string text = titles(set) + " " + (many ? words.many : words.one);
	if (f.where != renderer::ANY)
		text += std::string(" in ") + words_of(f.where, many);
	// A `most` of 0 or less means there is no limit to tell. For one engine and 1024, the first
	// limit reads " (its limit is 1,024)" and a later one " (1,024)".
	if (counted_check && f.most > 0)
		text += first_limit ? std::string(" (") + (many ? "their" : "its") + " limit is " +
			counted(static_cast<uint64_t>(f.most)) + ")" :
				      " (" + counted(static_cast<uint64_t>(f.most)) + ")";
	return text;
}

bool same_clause(const limit_fact &a, const limit_fact &b)
{
	// The words are compared, not the enums, so rows of different outcomes that read the same
	// still match. Comparing the singular is enough, since in these tables equal singulars have
	// equal plurals.
	return a.most == b.most && strcmp(words_of(a).one, words_of(b).one) == 0 &&
	    a.where == b.where;
}

std::string check_sentence(const check_text &t, uint64_t count, const std::string &images,
    const std::string &clauses, const std::string &loading, long long least)
{
	// The range, made once.
	static const std::string RANGE = sentence(COLOURS, GLOW_FIRST, GLOW_LAST);
	// The range goes into `has` itself, so it is repeated wherever `has` is, as in the ending that
	// tells the least.
	const std::string has = t.colours ? t.has + RANGE : std::string(t.has);
	std::string text = t.counted ? counted(count) + " " + has : has;
	if (!images.empty())
		text += " in " + images;
	text += ": ";
	text += clauses;
	// Only "it" is added, so `loading` must bring its own verb, as in "the others load".
	if (!loading.empty())
		text += "; " + loading + " it";
	// Advice wins over `least`. Without it, a counted check with a `least` of 2048 and "triangles"
	// ends in "; 2,048 triangles at the most load everywhere". A `least` of 0 is still told; a
	// negative one is not.
	if (t.advice != nullptr)
		text += std::string("; ") + t.advice;
	else if (t.counted && least >= 0)
		text += "; " + counted(static_cast<uint64_t>(least)) + " " + has +
		    " at the most load everywhere";
	return text;
}
