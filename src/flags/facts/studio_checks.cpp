// Read from the sources at the commits flags/facts/studio_flags.cpp names.
#include "flags/facts/studio_checks.h"

#include "format/table.h"

namespace {

// Keeps one constant row for each kind of check and finds a row by its kind. The one-engine sets
// below are joined with | to make a row's sets, and the lookup returns a reference to the row
// itself, so a call copies nothing.
constexpr engine_set GOLDSRC = set_of(engine::GOLDSRC);
constexpr engine_set XASH3D = set_of(engine::XASH3D);
constexpr engine_set FTE = set_of(engine::FTE);

// GoldSrc stands only in the second set of a row, the likely one; a 0 there is the empty set.
const studio_check CHECKS[] = {
	{ studio_check_kind::MASKED_NO_255, "masked-no-255", XASH3D | FTE, GOLDSRC,
	    "SDK studiomdl.c:3167-3171; Xash3D imagelib/img_utils.c:306-310, "
	    "gl_studio.c:2090-2097; FTE gl_hlmdl.c:582-606" },
	// The size: (dot(n, chromeright) + 1) * 32 texels.
	{ studio_check_kind::CHROME_SIZE, "chrome-not-64", XASH3D | FTE, GOLDSRC,
	    "SDK mdlviewer studio_render.cpp:441-473, studiomdl.c:1280-1297; Xash3D "
	    "gl_studio.c:1120-1153; FTE gl_hlmdl.c:430-434, 573-581" },
	// A chrome texture counts as neither additive nor opaque.
	{ studio_check_kind::ADDITIVE_MODEL, "additive-model", XASH3D, 0,
	    "Xash3D ref/gl/gl_studio.c:2410-2424" },
	{ studio_check_kind::XASH3D_BITS, "xash3d-bits", XASH3D, 0,
	    "Xash3D engine/studio.h:65-68, 70-94; gl_studio.c:1924-1925, 1974-1992, 2562-2569, "
	    "3383-3426" },
	{ studio_check_kind::LENGTH_NOT_SIZE, "length-not-size", XASH3D, 0,
	    "Xash3D engine/common/mod_studio.c:1139-1140; utils/mdldec/mdldec.c:335-345" },
	{ studio_check_kind::TEXTURE_FILE_MISSING, "texture-file-missing", XASH3D, 0,
	    "Xash3D engine/common/mod_studio.c:947-956, 1143-1182" },
};

}  // namespace

const studio_check &studio_check_of(studio_check_kind kind)
{
	// The result is dereferenced with no test, so a kind added to the enum needs its row here; all
	// six have one.
	return *row_of(CHECKS, &studio_check::kind, kind);
}
