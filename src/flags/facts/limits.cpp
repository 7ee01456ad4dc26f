#include "flags/facts/limits.h"

#include <algorithm>
#include <string>
#include <utility>

#include "flags/facts/words.h"

namespace {

// The engines, a set each, as the rows name them.
constexpr engine_set QS = set_of(engine::QUAKESPASM), IW = set_of(engine::IRONWAIL),
		     VK = set_of(engine::VKQUAKE), QSS = set_of(engine::QSS),
		     DP = set_of(engine::DARKPLACES), FTE = set_of(engine::FTE),
		     UH2 = set_of(engine::UHEXEN2), QF = set_of(engine::QUAKEFORGE),
		     GLQ = set_of(engine::GLQUAKE), WQ = set_of(engine::WINQUAKE),
		     H2 = set_of(engine::HEXEN2);
// The engines made from id's or Raven's code that check a model's counts
// as id's loader does.
constexpr engine_set ID_LOADERS = WQ | GLQ | QS | IW | VK | QSS | UH2 | H2;

// What a check looks at, and which notes it makes.
enum class check {
	VERTICES,
	TRIANGLES,
	STRIPS,
	POSES,
	FRAMES,
	SKINS,
	SKIN_HEIGHT,
	SKIN_PIXELS,
	FEW_VERTICES,
	NO_VERTICES,
	NO_TRIANGLES,
	NO_FRAMES,
	NO_SKINS,
	SKIN_WIDTH,
	SKIN_ALIGNMENT,
	MISSION_PACK,
	SIXTEEN_BIT,
	SKIN_INTERVALS,
	FRAME_INTERVALS,
	EMPTY_GROUPS,
	SYNC_TYPE,
	SEAMS,
	CORNERS,
	NORMALS,
	FRAME_NAMES,
	BOUNDS,
	SKIN_GROUPS,
	GLOW,
	WHITE,
};

// What an engine does with a model that fails a check: `most`, for a
// count, is the most it takes; `words`, where the outcome's own do not
// say it well enough; `where`, the renderer it happens in.
struct limit_fact {
	check what;
	engine_set engines;
	long long most = 0;
	outcome does;
	agreeing words = { nullptr, nullptr };
	const char *where = nullptr;
	// Of index 255: where the skin has fullbright colours too (1), where it
	// has none (-1), or whatever it has (0).
	int with_glow = 0;
	const char *source;
};

const agreeing OVERFLOWS = { "overflow a fixed buffer", "overflows a fixed buffer" },
	       STRIPS_OVERFLOW = { "can overflow their strip buffers",
		       "can overflow its strip buffers" },
	       CULLS = { "cull it wrongly", "culls it wrongly" },
	       CLIPS = { "clip its triangles wrongly", "clips its triangles wrongly" },
	       COPIES_PAST = { "copy the name past its end", "copies the name past its end" },
	       DIVIDES = { "divide by it", "divides by it" },
	       MISREADS = { "misread the rest of the model", "misreads the rest of the model" },
	       GLOWS = { "draw them glowing in the dark", "draws them glowing in the dark" },
	       LIT = { "draw them lit", "draws them lit" };

// Table 1 of the survey: the checks at load, and the limits of what draws
// the model; Table 2: the pixels that glow. The files and lines are of the
// commits the survey read.
const limit_fact LIMITS[] = {
	{ .what = check::VERTICES,
	    .engines = GLQ,
	    .most = 1024,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/gl_model.c:1538-1539, gl_model.h:317" },
	{ .what = check::VERTICES,
	    .engines = WQ | QS | UH2 | H2,
	    .most = 2000,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1502-1503, r_local.h:224; QuakeSpasm "
		      "gl_model.c:3115-3116; uHexen2 gl_model.c:2820-2821; Hexen II "
		      "gl_model.c:1808-1809" },
	{ .what = check::VERTICES,
	    .engines = IW | VK,
	    .most = 32767,
	    .does = outcome::QUITS,
	    .source = "ironwail gl_model.c:3398-3399; vkQuake gl_model.c:4104-4105" },
	{ .what = check::VERTICES,
	    .engines = QSS,
	    .most = 65536,
	    .does = outcome::DROPS,
	    .source = "QuakeSpasm-Spiked gl_model.c:3261-3266" },
	{ .what = check::VERTICES,
	    .engines = DP,
	    .most = 65535,
	    .does = outcome::ENDS_MAP,
	    .source = "DarkPlaces model_alias.c:1035" },

	{ .what = check::TRIANGLES,
	    .engines = GLQ | UH2 | H2,
	    .most = 2048,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = OVERFLOWS,
	    .where = "GL renderer",
	    .source = "Quake WinQuake/gl_model.c:1237, 1586-1595, gl_model.h:319; uHexen2 "
		      "gl_model.c:1995, gl_model.h:328; Hexen II gl_model.c:1273" },
	{ .what = check::TRIANGLES,
	    .engines = QS,
	    .most = 4096,
	    .does = outcome::QUITS,
	    .source = "QuakeSpasm gl_model.c:3123-3124, gl_model.h:380" },
	{ .what = check::TRIANGLES,
	    .engines = DP,
	    .most = 65535,
	    .does = outcome::ENDS_MAP,
	    .source = "DarkPlaces model_alias.c:1037" },
	{ .what = check::STRIPS,
	    .engines = GLQ | H2,
	    .most = 1170,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = STRIPS_OVERFLOW,
	    .where = "GL renderer",
	    .source = "Quake WinQuake/gl_mesh.c:35-51; Hexen II gl_mesh.c:16-30 (7 ints a "
		      "triangle at worst in commands[8192])" },

	{ .what = check::POSES,
	    .engines = GLQ | UH2 | H2,
	    .most = 256,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = OVERFLOWS,
	    .where = "GL renderer",
	    .source = "Quake WinQuake/gl_model.c:1241, 1274, 1319, gl_model.h:318; uHexen2 "
		      "gl_model.c:1999, gl_model.h:327; Hexen II gl_model.c:1277, gl_model.h:304" },
	{ .what = check::POSES,
	    .engines = QS | IW | QSS,
	    .most = 1023,
	    .does = outcome::QUITS,
	    .source = "QuakeSpasm gl_model.c:2680-2681, gl_model.h:379; ironwail "
		      "gl_model.c:2777-2778; QuakeSpasm-Spiked gl_model.c:2690-2691" },
	{ .what = check::POSES,
	    .engines = VK,
	    .most = 2047,
	    .does = outcome::QUITS,
	    .source = "vkQuake gl_model.c:3405-3406, gl_model.h:577" },
	{ .what = check::FRAMES,
	    .engines = DP,
	    .most = 65535,
	    .does = outcome::ENDS_MAP,
	    .source = "DarkPlaces model_alias.c:1039" },

	{ .what = check::SKINS,
	    .engines = GLQ | QS | IW | VK | QSS,
	    .most = 32,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/gl_model.c:1425-1426, gl_model.h:290; QuakeSpasm "
		      "gl_model.c:2852-2853; ironwail 2949-2950; vkQuake 3802-3803; "
		      "QuakeSpasm-Spiked 2862-2863" },
	{ .what = check::SKINS,
	    .engines = UH2 | H2,
	    .most = 32,
	    .does = outcome::QUITS,
	    .where = "GL renderer",
	    .source = "uHexen2 gl_model.c:2248-2249; Hexen II gl_model.c:1512-1513" },
	{ .what = check::SKIN_HEIGHT,
	    .engines = WQ | GLQ | UH2 | H2,
	    .most = 480,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1493-1495, gl_model.c:1529-1531; uHexen2 "
		      "gl_model.c:2811-2812, model.c:2307-2308; Hexen II gl_model.c:1798-1800" },
	{ .what = check::SKIN_PIXELS,
	    .engines = GLQ | H2,
	    .most = 640 * 480,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = OVERFLOWS,
	    .where = "GL renderer",
	    .source = "Quake WinQuake/gl_draw.c:1187 (trans[640*480]); Hexen II gl_draw.c:1398" },

	{ .what = check::FEW_VERTICES,
	    .engines = FTE,
	    .does = outcome::DROPS,
	    .source = "FTE engine/common/com_mesh.c:4173-4182" },
	{ .what = check::NO_VERTICES,
	    .engines = ID_LOADERS | QF,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1499-1500, gl_model.c:1535-1536; QuakeSpasm "
		      "gl_model.c:3112-3113; QuakeForge model_alias.c:350-351; uHexen2 "
		      "gl_model.c:2817-2818; Hexen II gl_model.c:1805-1806" },
	{ .what = check::NO_TRIANGLES,
	    .engines = ID_LOADERS | QF,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1507-1508; QuakeSpasm gl_model.c:3120-3121; "
		      "QuakeForge model_alias.c:353-354; Hexen II gl_model.c:1813-1814" },
	{ .what = check::NO_TRIANGLES,
	    .engines = FTE,
	    .does = outcome::DROPS,
	    .source = "FTE engine/common/com_mesh.c:4173-4182" },
	{ .what = check::NO_FRAMES,
	    .engines = ID_LOADERS | QF,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1608-1609; QuakeSpasm gl_model.c:3128-3129; "
		      "QuakeForge model_alias.c:356-357; Hexen II gl_model.c:1818-1819" },
	{ .what = check::NO_FRAMES,
	    .engines = FTE,
	    .does = outcome::DROPS,
	    .source = "FTE engine/common/com_mesh.c:4173-4182" },
	{ .what = check::NO_SKINS,
	    .engines = ID_LOADERS | QF,
	    .does = outcome::QUITS,
	    .source =
		"Quake WinQuake/model.c:1535-1536, gl_model.c:1425-1426; QuakeForge "
		"model_alias.c:343-344; uHexen2 model.c:2348-2349; Hexen II MODEL.C:1923-1924" },
	{ .what = check::NO_SKINS,
	    .engines = FTE,
	    .does = outcome::DROPS,
	    .source = "FTE engine/common/com_mesh.c" },

	{ .what = check::SKIN_WIDTH,
	    .engines = WQ,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1525-1526" },
	{ .what = check::SKIN_WIDTH,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = "software renderer",
	    .source = "uHexen2 model.c:2338-2339; Hexen II MODEL.C:1913-1914" },
	{ .what = check::SKIN_ALIGNMENT,
	    .engines = GLQ | QF,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/gl_draw.c:1211-1212 (GL_Upload8: s&3); QuakeForge "
		      "model_alias.c:346-348" },
	{ .what = check::SKIN_ALIGNMENT,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = "GL renderer, for opaque skins",
	    .source = "uHexen2 gl_draw.c:1779-1781; Hexen II gl_draw.c:1535-1536" },

	{ .what = check::MISSION_PACK,
	    .engines = GLQ | WQ | QS | IW | VK,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:302-316, gl_model.c:290-299 (any other ident "
		      "goes to the BSP loader); QuakeSpasm gl_model.c:367-381; ironwail 404-431; "
		      "vkQuake 693-730" },
	{ .what = check::MISSION_PACK,
	    .engines = QSS | DP,
	    .does = outcome::DROPS,
	    .source = "QuakeSpasm-Spiked gl_model.c:373-424; DarkPlaces model_shared.c:524-551" },
	{ .what = check::SIXTEEN_BIT,
	    .engines = GLQ | WQ | QS | IW | VK | UH2 | H2,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:302-316; QuakeSpasm gl_model.c:367-381; uHexen2 "
		      "gl_model.c:342-352; Hexen II gl_model.c:273-277" },
	{ .what = check::SIXTEEN_BIT,
	    .engines = DP,
	    .does = outcome::DROPS,
	    .source = "DarkPlaces model_shared.c:524-551" },

	{ .what = check::SKIN_INTERVALS,
	    .engines = WQ,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1418-1419" },
	{ .what = check::SKIN_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = "software renderer",
	    .source = "uHexen2 model.c:1966-1967; Hexen II MODEL.C:1556" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = WQ,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1320-1321" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = "software renderer",
	    .source = "uHexen2 model.c:1871-1872; Hexen II MODEL.C:1458" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = GLQ | QS | IW | VK | QSS,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = DIVIDES,
	    .source = "Quake WinQuake/gl_rmain.c:431-432; QuakeSpasm r_alias.c:424-425; "
		      "ironwail r_alias.c:101-103; vkQuake r_alias.c:231-232" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = DIVIDES,
	    .where = "GL renderer",
	    .source = "uHexen2 hexen2/gl_rmain.c:676-679; Hexen II gl_rmain.c:618-621" },
	{ .what = check::EMPTY_GROUPS,
	    .engines = ID_LOADERS | QF | DP,
	    .does = outcome::OUT_OF_BOUNDS,
	    .source = "Quake WinQuake/r_alias.c:584-600, gl_rmain.c:427-435; QuakeSpasm "
		      "r_alias.c:419-428; QuakeForge model_alias.c:263-278" },
	{ .what = check::SYNC_TYPE,
	    .engines = DP,
	    .does = outcome::ENDS_MAP,
	    .source = "DarkPlaces model_alias.c:1040-1041" },
	{ .what = check::SEAMS,
	    .engines = WQ,
	    .does = outcome::DRAWS_WRONG,
	    .words = CLIPS,
	    .source = "Quake WinQuake/r_alias.c:431, 485, r_shared.h:133-141, "
		      "d_polyse.c:222-227" },
	{ .what = check::SEAMS,
	    .engines = QF | UH2 | H2,
	    .does = outcome::DRAWS_WRONG,
	    .words = CLIPS,
	    .where = "software renderer",
	    .source = "QuakeForge sw_ralias.c:601; uHexen2 hexen2/r_alias.c:624" },
	{ .what = check::CORNERS,
	    .engines = ID_LOADERS | QF,
	    .does = outcome::OUT_OF_BOUNDS,
	    .source = "Quake WinQuake/r_alias.c:310-312, gl_mesh.c:264-266; QuakeSpasm "
		      "gl_mesh.c:398; uHexen2 gl_model.c:2873 (DarkPlaces mends the index, "
		      "model_shared.c:738-800; FTE zeroes the triangle, com_mesh.c:4378-4385)" },
	{ .what = check::NORMALS,
	    .engines = ALL_ENGINES,
	    .does = outcome::OUT_OF_BOUNDS,
	    .source = "Quake WinQuake/r_alias.c:434, 488, gl_rmain.c:329; QuakeSpasm "
		      "gl_mesh.c:511-513; DarkPlaces model_alias.c:424; FTE com_mesh.c:3590" },
	{ .what = check::FRAME_NAMES,
	    .engines = WQ | GLQ | QSS | H2,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = COPIES_PAST,
	    .source = "Quake WinQuake/model.c:1244, gl_model.c:1260 (strcpy); "
		      "QuakeSpasm-Spiked gl_model.c:2695; Hexen II gl_model.c:1305" },
	{ .what = check::BOUNDS,
	    .engines = WQ | QF,
	    .does = outcome::DRAWS_WRONG,
	    .words = CULLS,
	    .source = "Quake WinQuake/r_alias.c:110-138; QuakeForge model_alias.c:112-120, "
		      "429-444" },
	{ .what = check::BOUNDS,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_WRONG,
	    .words = CULLS,
	    .where = "software renderer",
	    .source = "uHexen2 hexen2/r_alias.c:130-159; Hexen II R_ALIAS.C" },
	{ .what = check::SKIN_GROUPS,
	    .engines = H2,
	    .does = outcome::OUT_OF_BOUNDS,
	    .words = MISREADS,
	    .where = "GL renderer",
	    .source = "Hexen II gl_model.c:1515-1564 (the skin type is never read)" },

	{ .what = check::GLOW,
	    .engines = QS | IW | VK | QSS | DP | FTE | QF | WQ,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = GLOWS,
	    .source = "QuakeSpasm gl_model.c:585-594; ironwail gl_texmgr.c:759-798; vkQuake "
		      "gl_model.c:906-913; DarkPlaces palette.c:101-128; FTE renderer.c:1551-1611; "
		      "QuakeForge fullbright.c:37-52; Quake WinQuake/d_polyse.c:653" },
	{ .what = check::GLOW,
	    .engines = GLQ,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = LIT,
	    .source = "Quake WinQuake/gl_model.c (no fullbright mask for models)" },
	// Which colours glow in their software renderers is Hexen II's
	// colormap's to say, which the survey did not read.
	{ .what = check::GLOW,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = LIT,
	    .where = "GL renderer",
	    .source = "uHexen2 hexen2/gl_rmain.c:79; Hexen II GL (no fullbright code)" },
	{ .what = check::WHITE,
	    .engines = WQ | QS | IW | VK | QSS | QF,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = GLOWS,
	    .source = "QuakeSpasm gl_model.c:2874-2881; ironwail gl_model.c:2973-2977; "
		      "QuakeForge fullbright.c:37-52" },
	{ .what = check::WHITE,
	    .engines = DP,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = GLOWS,
	    .with_glow = 1,
	    .source = "DarkPlaces palette.c:125-128, 143-145, gl_rmain.c:2658-2668 (255 is in the "
		      "glow palette, but makes no glow map alone)" },
	{ .what = check::WHITE,
	    .engines = DP,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = LIT,
	    .with_glow = -1,
	    .source = "DarkPlaces palette.c:125-128, 143-145, gl_rmain.c:2658-2668" },
	{ .what = check::WHITE,
	    .engines = GLQ | FTE,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = LIT,
	    .source = "Quake WinQuake/gl_model.c:1446-1447; FTE image.c:12969-12982, "
		      "13029-13040" },
	{ .what = check::WHITE,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_OTHERWISE,
	    .words = LIT,
	    .where = "GL renderer",
	    .source = "uHexen2 gl_model.c:2253; Hexen II gl_draw.c:1533-1545" },
};

// The words of an outcome, where a row has none of its own.
agreeing words_of(const limit_fact &f)
{
	if (f.words.many != nullptr)
		return f.words;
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

bool refuses(outcome o)
{
	return o == outcome::QUITS || o == outcome::ENDS_MAP || o == outcome::DROPS;
}

// A check as its note says it: the code, what the model has (a format with
// its count, or the thing itself), and what to do about it.
struct check_text {
	check what;
	const char *code;
	const char *has;  // what the model has, after its count where it is counted
	const char *advice;  // nullptr for none
	bool counted;  // `has` follows the count, as counted() writes it
};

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
	{ check::GLOW, "fullbright", "pixels of fullbright colours (224 to 254)", nullptr, true },
	{ check::WHITE, "index-255", "pixels of index 255", nullptr, true },
};

// What the model has that a check looks at: whether it fails it for
// engine row `f` (a count over `f.most`, or what the check asks), and the
// count the note tells.
struct findings {
	const mdl_header &header;
	const model_census &census;
	bool holey, opaque;
};

uint64_t count_of(const findings &m, check what)
{
	const mdl_header &h = m.header;
	const skin_census &skins = m.census.skins;
	const shape_census &shape = m.census.shape;
	switch (what) {
	case check::VERTICES:
		return static_cast<uint64_t>(std::max(h.vertex_count, 0));
	case check::TRIANGLES:
	case check::STRIPS:
		return static_cast<uint64_t>(std::max(h.triangle_count, 0));
	case check::POSES:
		return shape.poses;
	case check::FRAMES:
		return static_cast<uint64_t>(std::max(h.frame_count, 0));
	case check::SKINS:
		return static_cast<uint64_t>(std::max(h.skin_count, 0));
	case check::SKIN_HEIGHT:
		return static_cast<uint64_t>(std::max(h.skin_height, 0));
	case check::SKIN_PIXELS:
		return static_cast<uint64_t>(std::max(h.skin_width, 0)) *
		    static_cast<uint64_t>(std::max(h.skin_height, 0));
	case check::SEAMS:
		return shape.odd_seams;
	case check::CORNERS:
		return shape.bad_corners;
	case check::NORMALS:
		return shape.bad_normals;
	case check::FRAME_NAMES:
		return shape.unterminated_names;
	case check::BOUNDS:
		return shape.loose_bounds;
	case check::GLOW:
		return skins.glowing;
	case check::WHITE:
		return skins.white;
	default:
		return 0;
	}
}

bool fails(const findings &m, const limit_fact &f)
{
	const mdl_header &h = m.header;
	const bool skins_read = m.census.skins_fault == skins_problem::NONE;
	const bool shape_read = skins_read && m.census.shape_fault == shape_problem::NONE;
	const skin_census &skins = m.census.skins;
	const shape_census &shape = m.census.shape;
	switch (f.what) {
	case check::VERTICES:
	case check::TRIANGLES:
	case check::FRAMES:
	case check::SKINS:
	case check::SKIN_HEIGHT:
	case check::SKIN_PIXELS:
		return count_of(m, f.what) > static_cast<uint64_t>(f.most);
	case check::STRIPS:
		return h.triangle_count > f.most && h.triangle_count <= 2048;
	case check::POSES:
		return shape_read && shape.poses > static_cast<uint64_t>(f.most);
	case check::FEW_VERTICES:
		return h.vertex_count < 3;
	case check::NO_VERTICES:
		return h.vertex_count < 1;
	case check::NO_TRIANGLES:
		return h.triangle_count < 1;
	case check::NO_FRAMES:
		return h.frame_count < 1;
	case check::NO_SKINS:
		return h.skin_count < 1;
	case check::SKIN_WIDTH:
		return h.skin_width > 0 && h.skin_width % 4 != 0;
	case check::SKIN_ALIGNMENT:
		return h.skin_width > 0 && h.skin_height > 0 &&
		    (static_cast<int64_t>(h.skin_width) * h.skin_height) % 4 != 0 &&
		    (f.where == nullptr || m.opaque);
	case check::MISSION_PACK:
		return std::string_view(h.format) == "RAPO";
	case check::SIXTEEN_BIT:
		return std::string_view(h.format) == "MD16";
	case check::SKIN_INTERVALS:
		return skins_read && skins.intervals_not_positive > 0;
	case check::FRAME_INTERVALS:
		return shape_read &&
		    (f.does == outcome::OUT_OF_BOUNDS ? shape.multi_frame_intervals_not_positive :
							shape.intervals_not_positive) > 0;
	case check::EMPTY_GROUPS:
		return shape.empty_frame_groups > 0;
	case check::SYNC_TYPE:
		return h.sync_type != 0 && h.sync_type != 1;
	case check::SEAMS:
	case check::CORNERS:
	case check::NORMALS:
	case check::FRAME_NAMES:
	case check::BOUNDS:
		return shape_read && count_of(m, f.what) > 0;
	case check::SKIN_GROUPS:
		return skins_read && skins.groups > 0;
	case check::GLOW:
		return skins_read && skins.glowing > 0;
	case check::WHITE:
		// With holey, what index 255 is is holey's notes' to tell.
		return skins_read && skins.white > 0 && !m.holey &&
		    (f.with_glow == 0 || (f.with_glow > 0) == (skins.glowing > 0));
	}
	return false;
}

// Whether two rows say the same of their engines.
bool same_words(const limit_fact &a, const limit_fact &b)
{
	const auto same = [](const char *x, const char *y) {
		return x == y || (x != nullptr && y != nullptr && std::string_view(x) == y);
	};
	return a.most == b.most && same(words_of(a).one, words_of(b).one) && same(a.where, b.where);
}

// The engines of `set` with what they do, "GLQuake quits (its limit is
// 1,024)", "uHexen2 and Hexen II quit in their software renderers".
std::string clause(engine_set set, const limit_fact &f, bool first_limit, bool counted_check)
{
	const bool many = (set & (set - 1)) != 0;
	const agreeing words = words_of(f);
	std::string text = titles(set) + " " + (many ? words.many : words.one);
	if (f.where != nullptr) {
		// "GL renderer, for opaque skins": the renderers of many.
		const std::string_view where = f.where;
		const std::size_t end = std::min(where.find(','), where.size());
		text += many ? " in their " : " in its ";
		text += where.substr(0, end);
		text += many ? "s" : "";
		text += where.substr(end);
	}
	if (counted_check && f.most > 0)
		text += first_limit ? std::string(" (") + (many ? "their" : "its") + " limit is " +
			counted(static_cast<uint64_t>(f.most)) + ")" :
				      " (" + counted(static_cast<uint64_t>(f.most)) + ")";
	return text;
}

}  // namespace

std::vector<check_note> load_notes(const mdl_header &header, game names, const model_census &census)
{
	std::vector<check_note> notes;
	const engine_set loaders = engines_loading(header.format);
	const uint32_t see_through_bits = 1u << effect_bit(game::QUAKE, "holey");
	const int transparent = effect_bit(game::HEXEN2, "transparent"),
		  special = effect_bit(game::HEXEN2, "special_trans");
	const uint32_t clear_bits = see_through_bits | (transparent >= 0 ? 1u << transparent : 0) |
	    (special >= 0 ? 1u << special : 0);
	const findings m = { header, census, (header.flags & see_through_bits) != 0,
		(header.flags & clear_bits) == 0 };
	// The checks the model fails for some engine: most models fail none,
	// and are done with here.
	bool failed[static_cast<int>(check::WHITE) + 1] = {};
	bool any = false;
	for (const limit_fact &f : LIMITS)
		if (!failed[static_cast<int>(f.what)] && fails(m, f))
			any = failed[static_cast<int>(f.what)] = true;
	if (!any)
		return notes;
	for (const check_text &t : TEXTS) {
		if (!failed[static_cast<int>(t.what)])
			continue;
		const bool format_check = t.what == check::MISSION_PACK ||
		    t.what == check::SIXTEEN_BIT;
		const bool information = t.what == check::GLOW || t.what == check::WHITE;
		// Which colours of Hexen II's palette glow was not surveyed.
		if (information && names == game::HEXEN2)
			continue;
		const engine_set concerned = format_check ? ALL_ENGINES & ~loaders : loaders;
		// The rows told of, each with the engines it tells; a row that
		// says what one before it says joins it.
		std::vector<std::pair<const limit_fact *, engine_set>> said;
		// The engines told of, by the renderer a row speaks of (a row of
		// none speaks of them all).
		std::vector<std::pair<const char *, engine_set>> told_in = { { nullptr, 0 } };
		engine_set told = 0, refusing = 0;
		long long least = -1;  // the lowest limit told of
		for (const limit_fact &f : LIMITS) {
			if (f.what != t.what)
				continue;
			engine_set already = told_in[0].second;
			for (const auto &[where, set] : told_in)
				if (f.where == nullptr ||
				    (where != nullptr && std::string_view(where) == f.where))
					already |= set;
			const engine_set set = f.engines & concerned & ~already;
			if (set == 0 || !fails(m, f))
				continue;
			const auto same = std::find_if(said.begin(), said.end(),
			    [&](const auto &r) { return same_words(*r.first, f); });
			if (same != said.end())
				same->second |= set;
			else
				said.push_back({ &f, set });
			if (f.most > 0 && (least < 0 || f.most < least))
				least = f.most;
			told_in.push_back({ f.where, set });
			if (f.where == nullptr)
				told_in[0].second |= set;
			told |= set;
			if (refuses(f.does))
				refusing |= set;
		}
		if (told == 0)
			continue;
		std::string text = t.counted ? counted(count_of(m, t.what)) + " " + t.has :
					       std::string(t.has);
		if (information)
			text += " in " +
			    (t.what == check::GLOW ? image_names(census.skins.first_glowing,
							 census.skins.glowing_images) :
						     image_names(census.skins.first_white,
							 census.skins.white_images));
		text += ":";
		for (std::size_t i = 0; i < said.size(); i++)
			text += (i == 0 ? " " : "; ") +
			    clause(said[i].second, *said[i].first, i == 0, t.counted);
		const engine_set others = loaders & ~told & ~(format_check ? loaders : 0);
		if (!format_check && others != 0 && refusing != 0)
			text += "; the others load it";
		if (t.advice != nullptr)
			text += std::string("; ") + t.advice;
		else if (t.counted && least >= 0 && t.what != check::STRIPS)
			text += "; " + counted(static_cast<uint64_t>(least)) + " " + t.has +
			    " at the most load everywhere";
		notes.push_back({ t.code, told, text, information, refusing });
	}
	return notes;
}

std::vector<int> glowing_indices(engine e, game g, bool has_glow)
{
	std::vector<int> indices;
	if (g == game::HEXEN2)
		return indices;
	for (const limit_fact &f : LIMITS) {
		if (!has(f.engines, e) || f.words.many != GLOWS.many)
			continue;
		if (f.what == check::GLOW) {
			for (int index = 0; index < 256; index++)
				if (is_fullbright_colour(static_cast<unsigned char>(index)))
					indices.push_back(index);
		} else if (f.what == check::WHITE &&
		    (f.with_glow == 0 || (f.with_glow > 0) == has_glow))
			indices.push_back(255);
	}
	return indices;
}
