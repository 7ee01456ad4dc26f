// From the survey of Half-Life's engines (shared/engines/halflife.md);
// each check's row names its sources.
#include "flags/facts/studio_checks.h"

#include <bit>
#include <cstdio>

#include "flags/facts/studio_flags.h"
#include "format/json.h"

namespace {

constexpr engine_set GOLDSRC = set_of(engine::GOLDSRC);
constexpr engine_set XASH3D = set_of(engine::XASH3D);
constexpr engine_set FTE = set_of(engine::FTE);

constexpr uint32_t CHROME = 0x02, ADDITIVE = 0x20, MASKED = 0x40;

// One check: its code, the engines it concerns, where they were read.
struct studio_check {
	const char *code;
	engine_set engines;
	const char *source;
};

const studio_check MASKED_NO_255 = { "masked-no-255", GOLDSRC | XASH3D | FTE,
	"SDK studiomdl.c:3167-3171; Xash3D imagelib/img_utils.c:306-310, gl_studio.c:2090-2097; "
	"FTE gl_hlmdl.c:582-606" };
const studio_check CHROME_NOT_64 = { "chrome-not-64", GOLDSRC | XASH3D | FTE,
	"SDK mdlviewer studio_render.cpp:441-473, studiomdl.c:1280-1297; Xash3D "
	"gl_studio.c:1120-1153; FTE gl_hlmdl.c:430-434, 573-581" };
const studio_check ADDITIVE_MODEL = { "additive-model", XASH3D,
	"Xash3D ref/gl/gl_studio.c:2410-2424" };
const studio_check XASH3D_BITS = { "xash3d-bits", XASH3D,
	"Xash3D engine/studio.h:65-68, 70-94; gl_studio.c:1924-1925, 1974-1992, 2562-2569, "
	"3383-3426" };
const studio_check LENGTH_NOT_SIZE = { "length-not-size", XASH3D,
	"Xash3D engine/common/mod_studio.c:1139-1140; utils/mdldec/mdldec.c:335-345" };
const studio_check TEXTURE_FILE_MISSING = { "texture-file-missing", XASH3D,
	"Xash3D engine/common/mod_studio.c:1143-1182" };

// What Xash3D alone does with bit `bit` of a word, where it gives it a
// meaning the others do not; nullptr for none.
const char *xash3d_reading(studio_word word, int bit)
{
	if (word == studio_word::MODEL)
		switch (bit) {
		case 16:
			return "marks bump maps (no part of Xash3D reads it)";
		case 29:
			return "marks a static prop (no part of Xash3D reads it)";
		case 30:
			return "reads bone information after the bones, which a model compiled "
			       "without it does not hold";
		case 31:
			return "blends vertices by bone weights, which a model compiled without it "
			       "does not hold";
		default:
			return nullptr;
		}
	switch (bit) {
	case 16:
	case 17:
	case 18:
	case 20:
	case 21:
		return "keeps a flag of its own there as it draws";
	case 30:
		return "marks a texture that the colour map changes";
	case 31:
		return "reads the texture's coordinates as half floats";
	default:
		return nullptr;
	}
}

check_note note_of(const studio_check &check, std::string text)
{
	return { check.code, check.engines, std::move(text) };
}

// The notes of bits 16 to 31 of the word `flags` of `word` that Xash3D
// alone gives a meaning, of `what` ("the model's flags").
void xash3d_notes(studio_word word, uint32_t flags, const std::string &what,
    std::vector<check_note> *notes)
{
	for (uint32_t bits = flags & 0xFFFF0000u; bits != 0; bits &= bits - 1) {
		const int bit = std::countr_zero(bits);
		if (const char *reading = xash3d_reading(word, bit))
			notes->push_back(note_of(XASH3D_BITS,
			    "bit " + std::to_string(bit) + " of " + what +
				" means something in Xash3D "
				"alone: it " +
				reading + "; GoldSrc and FTE do nothing with it"));
	}
}

}  // namespace

std::vector<check_note> studio_notes(const studio_census &census)
{
	std::vector<check_note> notes;
	const mdl_header &header = *census.header;
	xash3d_notes(studio_word::MODEL, header.flags, "the model's flags", &notes);
	if (census.size > 0 && header.studio.length != census.size)
		notes.push_back(note_of(LENGTH_NOT_SIZE,
		    "its length field says " + std::to_string(header.studio.length) +
			" bytes, and it has " + std::to_string(census.size) +
			": Xash3D reads that many of it, and its decompiler takes the model for a "
			"damaged one"));
	if (census.from == textures_from::MISSING ||
	    census.from == textures_from::NOT_A_TEXTURE_FILE)
		notes.push_back(note_of(TEXTURE_FILE_MISSING,
		    "its textures are in " + census.texture_file +
			(census.from == textures_from::MISSING ?
				", which is not beside it: it must be in another of the game's "
				"folders (the mod's, or valve's after it), or Xash3D loads the model "
				"without its textures" :
				", which is not a texture file: Xash3D loads the model without its "
				"textures")));
	int additive = 0, opaque = 0;
	for (const studio_texture &t : *census.textures) {
		const std::string name = "texture " + t.name;
		if ((t.flags & MASKED) && t.see_through == 0)
			notes.push_back(note_of(MASKED_NO_255,
			    name +
				" is masked and has no pixel of index 255: Xash3D and FTE make "
				"nothing of it see-through (GoldSrc likely the same); give the "
				"see-through pixels index 255"));
		if ((t.flags & CHROME) && (t.width != 64 || t.height != 64))
			notes.push_back(note_of(CHROME_NOT_64,
			    name + " is chrome and is " + std::to_string(t.width) + " x " +
				std::to_string(t.height) +
				": the reflection Xash3D, FTE and the SDK's viewer map on it assumes "
				"64 x 64 (GoldSrc likely the same)"));
		xash3d_notes(studio_word::TEXTURE, t.flags, "the flags of " + name, &notes);
		if ((t.flags & ADDITIVE) && !(t.flags & CHROME))
			additive++;
		else if (!(t.flags & ADDITIVE))
			opaque++;
	}
	if (additive > opaque)
		notes.push_back(note_of(ADDITIVE_MODEL,
		    std::to_string(additive) + (additive == 1 ? " texture is" : " textures are") +
			" additive and " + std::to_string(opaque) +
			(opaque == 1 ? " is opaque" : " are opaque") +
			": Xash3D draws the whole model additive, see-through"));
	return notes;
}

std::string studio_explanation(bool json)
{
	std::string text = json ? "" : "word     bit  name              what it does, and where\n";
	for (const studio_bit &b : studio_bits()) {
		const char *word = b.word == studio_word::MODEL ? "model" : "texture";
		if (json) {
			text += "{\"word\":";
			append_json_string(&text, word);
			text += ",\"bit\":" + std::to_string(b.bit) + ",\"name\":";
			append_json_string(&text, b.name);
			text += ",\"alias\":";
			if (b.alias != nullptr)
				append_json_string(&text, b.alias);
			else
				text += "null";
			text += ",\"does\":";
			append_json_string(&text, b.note);
			text += "}\n";
			continue;
		}
		char line[64];
		snprintf(line, sizeof line, "%-7s  %3d  %-16s  ", word, b.bit, b.name);
		text += line;
		text += b.note;
		if (b.alias != nullptr)
			text += std::string("; also named ") + b.alias;
		text += '\n';
	}
	return text;
}
