#include "flags/notes/load.h"

#include <algorithm>
#include <string>
#include <utility>

#include "flags/facts/limits.h"
#include "flags/notes/texts.h"

namespace {

// Where the strips of the engines of a STRIPS row stop overflowing their
// buffers: past the triangles their TRIANGLES row lets them take, the
// triangle buffer overflows first, which that row tells.
long long strips_end(const limit_fact &strips)
{
	for (const limit_fact &f : limit_facts())
		if (f.what == check::TRIANGLES && (f.engines & strips.engines) == strips.engines)
			return f.most;
	return strips.most;
}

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
		return h.triangle_count > f.most && h.triangle_count <= strips_end(f);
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
		    (f.where != renderer::GL_OPAQUE_SKINS || m.opaque);
	case check::MISSION_PACK:
		return std::string_view(h.format) == "RAPO";
	case check::SIXTEEN_BIT:
		return std::string_view(h.format) == "MD16";
	case check::MD3_FORMAT:
		return std::string_view(h.format) == "IDP3";
	case check::IQM_FORMAT:
		return std::string_view(h.format) == "INTERQUAKEMODEL";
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
	bool failed[CHECK_COUNT] = {};
	bool any = false;
	// A format other than Quake's own is told of by the engines that do
	// not load it alone: the other checks look at Quake's layout.
	const bool alias = header.known->alias;
	for (const limit_fact &f : limit_facts())
		if ((alias || is_format_check(f.what)) && !failed[static_cast<int>(f.what)] &&
		    fails(m, f))
			any = failed[static_cast<int>(f.what)] = true;
	if (!any)
		return notes;
	for (int c = 0; c < CHECK_COUNT; c++) {
		if (!failed[c])
			continue;
		const check_text &t = check_text_of(static_cast<check>(c));
		const bool format_check = is_format_check(t.what);
		const bool information = t.what == check::GLOW || t.what == check::WHITE;
		// Which colours of Hexen II's palette glow was not read.
		if (information && names == game::HEXEN2)
			continue;
		const engine_set concerned = format_check ? ALL_ENGINES & ~loaders : loaders;
		// The rows told of, each with the engines it tells; a row that
		// says what one before it says joins it.
		std::vector<std::pair<const limit_fact *, engine_set>> said;
		// The engines told of, by the renderer a row speaks of (a row of
		// none speaks of them all).
		std::vector<std::pair<renderer, engine_set>> told_in = { { renderer::ANY, 0 } };
		engine_set told = 0, refusing = 0;
		long long least = -1;  // the lowest limit told of
		for (const limit_fact &f : limit_facts()) {
			if (f.what != t.what)
				continue;
			engine_set already = told_in[0].second;
			for (const auto &[where, set] : told_in)
				if (f.where == renderer::ANY ||
				    (where != renderer::ANY && where == f.where))
					already |= set;
			const engine_set set = f.engines & concerned & ~already;
			if (set == 0 || !fails(m, f))
				continue;
			const auto same = std::find_if(said.begin(), said.end(),
			    [&](const auto &r) { return same_clause(*r.first, f); });
			if (same != said.end())
				same->second |= set;
			else
				said.push_back({ &f, set });
			if (f.most > 0 && (least < 0 || f.most < least))
				least = f.most;
			told_in.push_back({ f.where, set });
			if (f.where == renderer::ANY)
				told_in[0].second |= set;
			told |= set;
			if (refuses(f.does))
				refusing |= set;
		}
		if (told == 0)
			continue;
		std::string clauses;
		for (std::size_t i = 0; i < said.size(); i++)
			clauses += (i == 0 ? "" : CLAUSES_JOINT) +
			    check_clause(said[i].second, *said[i].first, i == 0, t.counted);
		const std::string images = !information ?
		    std::string() :
		    t.what == check::GLOW ?
		    image_names(census.skins.first_glowing, census.skins.glowing_images) :
		    image_names(census.skins.first_white, census.skins.white_images);
		const engine_set others = loaders & ~told & ~(format_check ? loaders : 0);
		// A strip's length is known only roughly: no count is said to load
		// everywhere.
		// A format's note names those that load it; another, where some
		// refuse the model, says that the others load it.
		const std::string loading = format_check && loaders != 0 ?
		    titles(loaders) + " " + agreeing_with_bits(loaders, LOAD) :
		    others != 0 && refusing != 0 ? "the others load" :
						   "";
		const std::string text = check_sentence(t, count_of(m, t.what), images, clauses,
		    loading, t.what == check::STRIPS ? -1 : least);
		notes.push_back({ t.code, told, text, information, refusing });
	}
	return notes;
}
