#include "flags/notes/texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "format/skins.h"

std::string sentence(const char *format, ...)
{
	va_list args, again;
	va_start(args, format);
	va_copy(again, args);
	const int length = vsnprintf(nullptr, 0, format, args);
	std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
	if (length > 0)
		vsnprintf(text.data(), text.size() + 1, format, again);
	va_end(again);
	va_end(args);
	return text;
}

namespace {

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
// or more.
agreeing words_of(const limit_fact &f)
{
	switch (f.how) {
	case misdraw::OVERFLOWS:
		return { "overflow a fixed buffer", "overflows a fixed buffer" };
	case misdraw::OVERFLOWS_STRIPS:
		return { "can overflow their strip buffers", "can overflow its strip buffers" };
	case misdraw::CULLS:
		return { "cull it wrongly", "culls it wrongly" };
	case misdraw::CLIPS:
		return { "clip its triangles wrongly", "clips its triangles wrongly" };
	case misdraw::COPIES_NAMES:
		return { "copy the name past its end", "copies the name past its end" };
	case misdraw::DIVIDES:
		return { "divide by it", "divides by it" };
	case misdraw::MISREADS:
		return { "misread the rest of the model", "misreads the rest of the model" };
	case misdraw::GLOWS:
		return { "draw them glowing in the dark", "draws them glowing in the dark" };
	case misdraw::LIT:
		return { "draw them lit", "draws them lit" };
	case misdraw::AS_OUTCOME:
		break;
	}
	switch (f.does) {
	case outcome::QUITS:
		return { "quit", "quits" };
	case outcome::ENDS_MAP:
		return { "end the map", "ends the map" };
	case outcome::DROPS:
		return { "drop the model", "drops the model" };
	case outcome::OUT_OF_BOUNDS:
		return { "read or write out of bounds", "reads or writes out of bounds" };
	case outcome::DRAWS_WRONG:
	case outcome::DRAWS_OTHERWISE:
		break;
	}
	return { "draw it wrong", "draws it wrong" };
}

// The renderer of a row, of one engine or of more, after "in".
std::string renderer_words(renderer where, bool many)
{
	switch (where) {
	case renderer::GL:
		return many ? "their GL renderers" : "its GL renderer";
	case renderer::GL_OPAQUE_SKINS:
		return many ? "their GL renderers, for opaque skins" :
			      "its GL renderer, for opaque skins";
	case renderer::SOFTWARE:
		return many ? "their software renderers" : "its software renderer";
	case renderer::ANY:
		break;
	}
	return "";
}

}  // namespace

const check_text &check_text_of(check what)
{
	for (const check_text &t : TEXTS)
		if (t.what == what)
			return t;
	return TEXTS[0];
}

std::string check_clause(engine_set set, const limit_fact &f, bool first_limit, bool counted_check)
{
	const bool many = (set & (set - 1)) != 0;
	const agreeing words = words_of(f);
	std::string text = titles(set) + " " + (many ? words.many : words.one);
	if (f.where != renderer::ANY)
		text += " in " + renderer_words(f.where, many);
	if (counted_check && f.most > 0)
		text += first_limit ? std::string(" (") + (many ? "their" : "its") + " limit is " +
			counted(static_cast<uint64_t>(f.most)) + ")" :
				      " (" + counted(static_cast<uint64_t>(f.most)) + ")";
	return text;
}

bool same_clause(const limit_fact &a, const limit_fact &b)
{
	return a.most == b.most && strcmp(words_of(a).one, words_of(b).one) == 0 &&
	    a.where == b.where;
}

std::string check_sentence(const check_text &t, uint64_t count, const std::string &images,
    const std::vector<std::string> &clauses, bool others_load, long long least)
{
	std::string has = t.has;
	if (t.colours)
		has += sentence(COLOURS, GLOW_FIRST, GLOW_LAST);
	std::string text = t.counted ? counted(count) + " " + has : has;
	if (!images.empty())
		text += " in " + images;
	text += ":";
	for (std::size_t i = 0; i < clauses.size(); i++)
		text += (i == 0 ? " " : "; ") + clauses[i];
	if (others_load)
		text += "; the others load it";
	if (t.advice != nullptr)
		text += std::string("; ") + t.advice;
	else if (t.counted && least >= 0)
		text += "; " + counted(static_cast<uint64_t>(least)) + " " + has +
		    " at the most load everywhere";
	return text;
}
