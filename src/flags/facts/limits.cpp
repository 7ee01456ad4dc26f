// The repositories read, each at the commit its files and lines are of:
// Quake (WinQuake and GLQuake) id-Software/Quake at bf4ac424ce75;
// QuakeSpasm sezero/quakespasm at f5fe17864918; ironwail
// andrei-drexler/ironwail at 7ff4ec57b803; vkQuake Novum/vkQuake at
// 46e5e6dd5e47; QuakeSpasm-Spiked Shpoike/Quakespasm at c48936385a44
// (quakespasm/Quake/); DarkPlaces DarkPlacesEngine/darkplaces at
// 2f25af65533a; FTE fte-team/fteqw at 93257c1ac5cd; QuakeForge
// quakeforge/quakeforge at 8894c0a09ffc; uHexen2 sezero/uhexen2 at
// bf2121f755dd (engine/h2shared/, or engine/hexen2/); Hexen II
// videogamepreservation/hexen2 at eac5fd50832c (H2MP/code/).
#include "flags/facts/limits.h"

#include "format/skins.h"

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

// The checks at load and the limits of what draws the model, then the
// pixels that glow.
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
	    .how = misdraw::OVERFLOWS,
	    .where = renderer::GL,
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
	    .how = misdraw::OVERFLOWS_STRIPS,
	    .where = renderer::GL,
	    .source = "Quake WinQuake/gl_mesh.c:35-51; Hexen II gl_mesh.c:16-30 (7 ints a "
		      "triangle at worst in commands[8192])" },

	{ .what = check::POSES,
	    .engines = GLQ | UH2 | H2,
	    .most = 256,
	    .does = outcome::OUT_OF_BOUNDS,
	    .how = misdraw::OVERFLOWS,
	    .where = renderer::GL,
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
	    .where = renderer::GL,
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
	    .how = misdraw::OVERFLOWS,
	    .where = renderer::GL,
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
	    .where = renderer::SOFTWARE,
	    .source = "uHexen2 model.c:2338-2339; Hexen II MODEL.C:1913-1914" },
	{ .what = check::SKIN_ALIGNMENT,
	    .engines = GLQ | QF,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/gl_draw.c:1211-1212 (GL_Upload8: s&3); QuakeForge "
		      "model_alias.c:346-348" },
	{ .what = check::SKIN_ALIGNMENT,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = renderer::GL_OPAQUE_SKINS,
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
	{ .what = check::MD3_FORMAT,
	    .engines = IW,
	    .does = outcome::QUITS,
	    .how = misdraw::REPLACEMENT_ONLY,
	    .source = "ironwail gl_model.c:415-429 (\"Can't load '%s' directly, please load '%s' "
		      "instead\")" },
	{ .what = check::MD3_FORMAT,
	    .engines = GLQ | WQ | QS | QF,
	    .does = outcome::QUITS,
	    .how = misdraw::TAKEN_FOR_A_MAP,
	    .source = "Quake WinQuake/model.c:302-316, gl_model.c:290-299; QuakeSpasm "
		      "gl_model.c:367-381, 2535; QuakeForge libs/models/model.c:397-433, "
		      "libs/util/bspfile.c:712-717" },
	{ .what = check::IQM_FORMAT,
	    .engines = GLQ | WQ | QS | IW | VK,
	    .does = outcome::QUITS,
	    .how = misdraw::TAKEN_FOR_A_MAP,
	    .source = "Quake WinQuake/model.c:302-316, gl_model.c:290-299; QuakeSpasm "
		      "gl_model.c:367-381, 2535; ironwail gl_model.c:2441; vkQuake "
		      "gl_model.c:690-729, 3138" },

	{ .what = check::SKIN_INTERVALS,
	    .engines = WQ,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1418-1419" },
	{ .what = check::SKIN_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = renderer::SOFTWARE,
	    .source = "uHexen2 model.c:1966-1967; Hexen II MODEL.C:1556" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = WQ,
	    .does = outcome::QUITS,
	    .source = "Quake WinQuake/model.c:1320-1321" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::QUITS,
	    .where = renderer::SOFTWARE,
	    .source = "uHexen2 model.c:1871-1872; Hexen II MODEL.C:1458" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = GLQ | QS | IW | VK | QSS,
	    .does = outcome::OUT_OF_BOUNDS,
	    .how = misdraw::DIVIDES,
	    .source = "Quake WinQuake/gl_rmain.c:431-432; QuakeSpasm r_alias.c:424-425; "
		      "ironwail r_alias.c:101-103; vkQuake r_alias.c:231-232" },
	{ .what = check::FRAME_INTERVALS,
	    .engines = UH2 | H2,
	    .does = outcome::OUT_OF_BOUNDS,
	    .how = misdraw::DIVIDES,
	    .where = renderer::GL,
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
	    .how = misdraw::CLIPS,
	    .source = "Quake WinQuake/r_alias.c:431, 485, r_shared.h:133-141, "
		      "d_polyse.c:222-227" },
	{ .what = check::SEAMS,
	    .engines = QF | UH2 | H2,
	    .does = outcome::DRAWS_WRONG,
	    .how = misdraw::CLIPS,
	    .where = renderer::SOFTWARE,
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
	    .how = misdraw::COPIES_NAMES,
	    .source = "Quake WinQuake/model.c:1244, gl_model.c:1260 (strcpy); "
		      "QuakeSpasm-Spiked gl_model.c:2695; Hexen II gl_model.c:1305" },
	{ .what = check::BOUNDS,
	    .engines = WQ | QF,
	    .does = outcome::DRAWS_WRONG,
	    .how = misdraw::CULLS,
	    .source = "Quake WinQuake/r_alias.c:110-138; QuakeForge model_alias.c:112-120, "
		      "429-444" },
	{ .what = check::BOUNDS,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_WRONG,
	    .how = misdraw::CULLS,
	    .where = renderer::SOFTWARE,
	    .source = "uHexen2 hexen2/r_alias.c:130-159; Hexen II R_ALIAS.C" },
	{ .what = check::SKIN_GROUPS,
	    .engines = H2,
	    .does = outcome::OUT_OF_BOUNDS,
	    .how = misdraw::MISREADS,
	    .where = renderer::GL,
	    .source = "Hexen II gl_model.c:1515-1564 (the skin type is never read)" },

	{ .what = check::GLOW,
	    .engines = QS | IW | VK | QSS | DP | FTE | QF | WQ,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::GLOWS,
	    .source = "QuakeSpasm gl_model.c:585-594; ironwail gl_texmgr.c:759-798; vkQuake "
		      "gl_model.c:906-913; DarkPlaces palette.c:101-128; FTE renderer.c:1551-1611; "
		      "QuakeForge fullbright.c:37-52; Quake WinQuake/d_polyse.c:653" },
	{ .what = check::GLOW,
	    .engines = GLQ,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::LIT,
	    .source = "Quake WinQuake/gl_model.c (no fullbright mask for models)" },
	// Which colours glow in their software renderers is Hexen II's
	// colormap's to say, which was not read.
	{ .what = check::GLOW,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::LIT,
	    .where = renderer::GL,
	    .source = "uHexen2 hexen2/gl_rmain.c:79; Hexen II GL (no fullbright code)" },
	{ .what = check::WHITE,
	    .engines = WQ | QS | IW | VK | QSS | QF,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::GLOWS,
	    .source = "QuakeSpasm gl_model.c:2874-2881; ironwail gl_model.c:2973-2977; "
		      "QuakeForge fullbright.c:37-52" },
	{ .what = check::WHITE,
	    .engines = DP,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::GLOWS,
	    .with_glow = 1,
	    .source = "DarkPlaces palette.c:125-128, 143-145, gl_rmain.c:2658-2668 (255 is in the "
		      "glow palette, but makes no glow map alone)" },
	{ .what = check::WHITE,
	    .engines = DP,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::LIT,
	    .with_glow = -1,
	    .source = "DarkPlaces palette.c:125-128, 143-145, gl_rmain.c:2658-2668" },
	{ .what = check::WHITE,
	    .engines = GLQ | FTE,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::LIT,
	    .source = "Quake WinQuake/gl_model.c:1446-1447; FTE image.c:12969-12982, "
		      "13029-13040" },
	{ .what = check::WHITE,
	    .engines = UH2 | H2,
	    .does = outcome::DRAWS_OTHERWISE,
	    .how = misdraw::LIT,
	    .where = renderer::GL,
	    .source = "uHexen2 gl_model.c:2253; Hexen II gl_draw.c:1533-1545" },
};

}  // namespace

// Gives the whole table, in its order, for callers to filter by check and engine. One engine can
// have several rows for one check, so a search must not stop at the first: uHexen2 has two for
// FRAME_INTERVALS, one where its software renderer quits and one where its GL renderer divides,
// and DarkPlaces has two for WHITE, told apart by `with_glow`. An engine in no row for a check has
// no limit recorded, as FTE and QuakeForge for VERTICES.
std::span<const limit_fact> limit_facts()
{
	// The array turns into a span that carries its own length, so a row added to LIMITS needs no
	// count changed. Nothing is copied; the span points at the table, which lasts as long as the
	// program, so it and references to its rows may be kept.
	return LIMITS;
}

// Whether the outcome means that the engine does not take the model at all, as against taking it
// and drawing it wrongly or reading outside its arrays. With 5000 triangles, QuakeSpasm's row
// (4096 at most) has QUITS and gives true, while GLQuake's (2048 at most) has OUT_OF_BOUNDS and
// gives false, though the model is over both limits.
bool refuses(outcome o)
{
	// The three differ in what else is lost, the program, the map or the model alone, but in each
	// the model is not shown. An outcome added to the enum counts as no refusal until it is named
	// here.
	return o == outcome::QUITS || o == outcome::ENDS_MAP || o == outcome::DROPS;
}

// Tells the checks that turn on which format the file is from those that turn on what is in it.
// The rows of these four have no `most`, so there is no number to compare with the model; the
// format alone decides. Each of their rows has QUITS or DROPS as its outcome, so refuses() is true
// for all of them.
bool is_format_check(check what)
{
	// These rows are the other side of the table LOADS in engines.cpp: an engine listed there as
	// loading a format has no row here that refuses it. Sixteen-bit models, for one, are loaded by
	// QuakeForge, QuakeSpasm-Spiked and FTE, and the other eight engines are in the rows of
	// SIXTEEN_BIT. Nothing checks that the two agree, so a change to one needs a look at the
	// other. A new check of a format must be added to this list as well.
	return what == check::MISSION_PACK || what == check::SIXTEEN_BIT ||
	    what == check::MD3_FORMAT || what == check::IQM_FORMAT;
}

// Collects the palette indices that glow in engine `e`, from the rows of LIMITS for GLOW, which
// stands for the fullbright colours, and WHITE, which stands for index 255. `has_glow` matters
// only to a row whose `with_glow` is not 0, which today means DarkPlaces and its 255; for the
// other engines both values give the same list.
std::vector<int> glowing_indices(engine e, game g, bool has_glow)
{
	std::vector<int> indices;
	// Leaves before the table is read, so a Hexen II model gets an empty list in every engine,
	// even in those whose rows say GLOWS. Those rows do not name a game, so without this test they
	// would be applied to its colours too. The other games go on to the table.
	if (g == game::HEXEN2)
		return indices;
	// Goes through the whole table without stopping, because an engine's fullbright colours and
	// its 255 are in separate rows. The rows of GLOW stand before those of WHITE, which puts 255
	// at the end of the list; moving them would change the order of the result.
	for (const limit_fact &f : LIMITS) {
		// Rows that say LIT are passed over, so an engine that has no others, such as GLQuake,
		// ends with nothing. The renderer in `where` is not looked at: no row with GLOWS sets it
		// now, but one that did would count for the engine as a whole.
		if (!has(f.engines, e) || f.how != misdraw::GLOWS)
			continue;
		// This branch does not test `with_glow`, and no row of GLOW sets it; a value put there
		// would have no effect on the list.
		if (f.what == check::GLOW) {
			// The counter is an int and is narrowed only for the call. An unsigned char would wrap
			// from 255 to 0, never reach 256, and the loop would not end. Indices are added in
			// rising order.
			for (int index = 0; index < 256; index++)
				if (is_fullbright_colour(static_cast<unsigned char>(index)))
					indices.push_back(index);
		} else if (f.what == check::WHITE &&
		    (f.with_glow == 0 || (f.with_glow > 0) == has_glow)) {
			// Reached when `with_glow` is 0, which holds for any skin, or when its sign agrees
			// with `has_glow`: 1 asks for true, -1 for false. DarkPlaces' row with 1 therefore
			// adds 255 only when `has_glow` is true. Its row with -1 says LIT and was passed over
			// above. The index is added without a look at what the list already holds, so a second
			// such row for the same engine would list 255 twice.
			indices.push_back(255);
		}
	}
	// For a Quake model, QuakeSpasm gives the fullbright colours and then 255 whatever `has_glow`
	// is; DarkPlaces gives the same only with it true; FTE has GLOWS for the first but LIT for
	// white, so its WHITE row adds no 255. uHexen2 and Hexen II have only LIT rows, and GoldSrc
	// and Xash3D none, so their lists are empty. An empty list therefore does not tell "lit like
	// the rest" from "nothing recorded".
	return indices;
}
