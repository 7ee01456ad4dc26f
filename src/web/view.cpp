// The model shown in 3D: its shape and its first skin, read from the bytes
// the script hands over, its skin in the game's colours with what the
// chosen engine makes see-through cut out, and what that engine does with
// its flags (turning, a trail, and each bit in the words of --explain).
#include "web/bridge.h"

#include <algorithm>
#include <emscripten.h>

#include "flags/facts/engines.h"
#include "flags/facts/limits.h"
#include "flags/facts/particles.h"
#include "flags/notes/notes.h"
#include "flags/notes/texts.h"
#include "format/json.h"
#include "generated/palette.h"
#include "web/reply.h"
#include "web/session.h"

namespace {

// The most pixels of the skin's images the view takes, all together.
constexpr long long MOST_VIEWED = 16LL * 4096LL * 4096LL;

void append_colour(std::string *out, int index)
{
	*out += '[';
	for (int i = 0; i < 3; i++) {
		*out += i == 0 ? "" : ",";
		append_number(out, PALETTE[3 * index + i]);
	}
	*out += ']';
}

// How the trail `name` looks, its colours the palette's: {"every":1,
// "life":0.6,"falls":false,"alternate":false,"ramp":[from,to]|null,
// "colours":[[R,G,B], ...]} (the fire ramp's colours for a ramp).
void append_trail(std::string *out, const trail_look &look)
{
	*out += "{\"name\":";
	append_json_string(out, look.name);
	*out += ",\"every\":";
	append_number(out, look.every);
	*out += ",\"life\":";
	append_float(out, look.life);
	*out += look.falls ? ",\"falls\":true" : ",\"falls\":false";
	*out += look.alternate ? ",\"alternate\":true" : ",\"alternate\":false";
	*out += ",\"step\":";
	append_float(out, FIRE_RAMP_STEP);
	*out += ",\"ramp\":";
	if (look.ramp_from >= 0) {
		*out += '[';
		append_number(out, look.ramp_from);
		*out += ',';
		append_number(out, look.ramp_to);
		*out += ']';
	} else {
		*out += "null";
	}
	*out += ",\"colours\":[";
	const int *indices = look.ramp_from >= 0 ? FIRE_RAMP : look.indices;
	const int count = look.ramp_from >= 0 ? static_cast<int>(std::size(FIRE_RAMP)) :
						look.index_count;
	for (int i = 0; i < count; i++) {
		*out += i == 0 ? "" : ",";
		append_colour(out, indices[i]);
	}
	*out += "]}";
}

// Whether the images of a skin have pixels of the fullbright colours.
bool has_glow(const std::vector<skin_frame> &images)
{
	return std::any_of(images.begin(), images.end(), [](const skin_frame &image) {
		return std::any_of(image.pixels.begin(), image.pixels.end(),
		    [](unsigned char index) { return is_fullbright_colour(index); });
	});
}

// Whether a pixel of `images` is of the indices `wanted` and not of `cut`.
bool any_of_indices(const std::vector<skin_frame> &images, const std::vector<int> &wanted,
    const std::vector<int> &cut)
{
	bool is_wanted[256] = {};
	for (int index : wanted)
		is_wanted[index] = true;
	for (int index : cut)
		is_wanted[index] = false;
	for (const skin_frame &image : images)
		for (unsigned char index : image.pixels)
			if (is_wanted[index])
				return true;
	return false;
}

}  // namespace

extern "C" {

// Room for the bytes of a model, `size` of them, which the script writes
// there before web_model reads them.
EMSCRIPTEN_KEEPALIVE unsigned char *web_model_room(web_session *session, double size)
{
	session->view = web_view{};
	session->view.bytes.resize(static_cast<std::size_t>(size));
	return session->view.bytes.data();
}

// The shape of row `id`'s model, from its bytes in the room: {"triangles":
// N,"texture":ADDRESS,"frames":[[ENDS,ADDRESS],...],"low":[X,Y,Z],"high":
// [X,Y,Z],"width":W,"height":H}, the arrays (float32 s and t of each
// corner; float32 x, y and z of each corner) there until the next
// web_model_room; or {"problem":TEXT} for a model that cannot be drawn.
// Its skin comes in colour from web_view_skins.
EMSCRIPTEN_KEEPALIVE const char *web_model(web_session *session, int id)
{
	const web_row &row = row_of(session, id);
	web_view &view = session->view;
	const std::vector<unsigned char> &bytes = view.bytes;
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		if (offset < 0 || static_cast<uint64_t>(offset) > bytes.size())
			return READ_FAILED;
		const std::size_t n = std::min<std::size_t>(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		std::copy_n(bytes.begin() + offset, n, static_cast<unsigned char *>(buffer));
		return static_cast<long long>(n);
	};
	const long long size = static_cast<long long>(bytes.size());
	std::string error;
	std::string &out = session->reply;
	if (!row.header.known->alias) {
		out = "{\"problem\":";
		append_json_string(&out,
		    std::string("the view draws Quake and Hexen II models only, and this is ") +
			row.header.known->title);
		out += '}';
		return out.c_str();
	}
	const skins_problem skins = first_skin_frames(row.header, size, read, MOST_VIEWED,
	    &view.skins);
	if (skins != skins_problem::NONE ||
	    !read_model_shape(row.header, size, read, &view.shape, &error)) {
		out = "{\"problem\":";
		append_json_string(&out,
		    "it cannot be drawn: " +
			(skins != skins_problem::NONE ?
				std::string("its skins: ") + skins_problem_text(skins) :
				error));
		out += '}';
		return out.c_str();
	}
	out = "{\"triangles\":";
	append_number(&out, view.shape.triangles);
	out += ",\"texture\":";
	append_number(&out, address_of(view.shape.texture.data()));
	out += ",\"frames\":[";
	for (std::size_t i = 0; i < view.shape.frames.size(); i++) {
		out += i == 0 ? "[" : ",[";
		append_float(&out, view.shape.frames[i].ends);
		out += ',';
		append_number(&out, address_of(view.shape.frames[i].positions.data()));
		out += ']';
	}
	for (const char *bound : { "low", "high" }) {
		const float *values = bound[0] == 'l' ? view.shape.low : view.shape.high;
		out += "],\"";
		out += bound;
		out += "\":[";
		for (int axis = 0; axis < 3; axis++) {
			out += axis == 0 ? "" : ",";
			append_float(&out, values[axis]);
		}
	}
	out += "],\"width\":";
	append_number(&out, row.header.skin_width);
	out += ",\"height\":";
	append_number(&out, row.header.skin_height);
	out += '}';
	return out.c_str();
}

// The skin of the model shown, for row `id` with the flags `value`, as
// engine `only` (-1: the game's own) draws it: [[ENDS,ADDRESS], ...], each
// image four bytes a pixel (its alpha ALPHA_CUT where it is see-through,
// ALPHA_GLOWING where it glows in the dark) there until the next call.
EMSCRIPTEN_KEEPALIVE const char *web_view_skins(web_session *session, int id, double value,
    int only)
{
	const web_row &row = row_of(session, id);
	web_view &view = session->view;
	const engine e = shown_engine(row, only);
	const std::vector<int> cut = see_through(e, row.names, static_cast<uint32_t>(value));
	const std::vector<int> glowing = glowing_indices(e, row.names, has_glow(view.skins));
	view.colours.resize(view.skins.size());
	std::string &out = session->reply;
	out = "[";
	for (std::size_t i = 0; i < view.skins.size(); i++) {
		colour_pixels(view.skins[i].pixels.data(), view.skins[i].pixels.size(), cut,
		    glowing, &view.colours[i]);
		out += i == 0 ? "[" : ",[";
		append_float(&out, view.skins[i].ends);
		out += ',';
		append_number(&out, address_of(view.colours[i].data()));
		out += ']';
	}
	out += ']';
	return out.c_str();
}

// What engine `only` (-1: the game's own, QuakeSpasm's for Quake, uHexen2's
// for Hexen II) does with the flags `value` of row `id` (examined first),
// as the view and the preview draw it: {"engine":"QuakeSpasm",
// "rotate":true,"see_through":[255],"glows":true,"trail":{how it looks}|
// null,"caption":["bit 3, rotate: rotate", ...],"refused":["2,114
// vertices: ...", ...]}, each set bit in the words of --explain; "glows"
// where some colour of the skin glows in the dark there, "refused" the
// notes by which the engine does not load the model (quits, ends the map
// or drops it).
EMSCRIPTEN_KEEPALIVE const char *web_view_facts(web_session *session, int id, double value,
    int only)
{
	const web_row &row = row_of(session, id);
	const engine e = shown_engine(row, only);
	const uint32_t flags = static_cast<uint32_t>(value);
	std::string &out = session->reply;
	out = "{\"engine\":";
	append_json_string(&out, engine_title(e));
	// A model of another layout than Quake's is not drawn: nothing of what
	// the view shows is said of it.
	if (!row.header.known->alias)
		return (out +=
		    ",\"rotate\":false,\"see_through\":[],\"glows\":false,\"trail\":null,"
		    "\"caption\":[],\"refused\":[]}")
		    .c_str();
	const int rotate = effect_bit(game::QUAKE, "rotate");
	out += (flags >> rotate & 1) && engine_use(e, rotate) == bit_use::READS ?
	    ",\"rotate\":true" :
	    ",\"rotate\":false";
	out += ",\"see_through\":[";
	const std::vector<int> cut = see_through(e, row.names, flags);
	for (std::size_t i = 0; i < cut.size(); i++) {
		out += i == 0 ? "" : ",";
		append_number(&out, cut[i]);
	}
	out += "],\"glows\":";
	const std::vector<int> glowing = glowing_indices(e, row.names,
	    has_glow(session->view.skins));
	const bool glows = any_of_indices(session->view.skins, glowing, cut);
	out += glows ? "true" : "false";
	out += ",\"trail\":";
	const char *trail = trail_drawn(e, flags);
	const trail_look *look = trail != nullptr ? trail_look_of(trail) : nullptr;
	if (look != nullptr)
		append_trail(&out, *look);
	else
		out += "null";
	out += ",\"caption\":[";
	bool first = true;
	for (int bit = 0; bit < 32; bit++) {
		if (!(flags >> bit & 1))
			continue;
		out += first ? "" : ",";
		first = false;
		append_json_string(&out,
		    "bit " + std::to_string(bit) + ", " + bit_name(row.names, bit) + ": " +
			engine_reading(e, bit));
	}
	out += "],\"refused\":[";
	mdl_header header = row.header;
	header.flags = flags;
	first = true;
	// An engine of another game's models loads none of Quake's.
	if (!has(ALL_ENGINES, e)) {
		append_json_string(&out, sentence(OTHER_GAMES_ENGINE, engine_title(e)));
		first = false;
	}
	for (const check_note &note : notes_for(header, row.names, row.census)) {
		if (!has(note.refusing, e))
			continue;
		out += first ? "" : ",";
		first = false;
		append_json_string(&out, note.text);
	}
	out += "]}";
	return out.c_str();
}

}  // extern "C"
