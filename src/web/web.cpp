// The page's module: tevrin-flags' report, notes and --set expressions,
// called by the page's script (web/bridge.js) on the files the user gives
// it, as bridge.h declares. The script holds the files and reads them when
// the report asks (platform_web.cpp); each row comes to it as JSON, the row
// that tevrin-flags --json prints with what the page needs beside it, and
// each problem as the message tevrin-flags prints on standard error.
//
// What the module keeps between calls is a session, which the script
// opens, passes to every call, and closes: the rows reported, and what
// examining a row found (its skins' census, for its notes).
#include "web/bridge.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <emscripten.h>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/read_at.h"
#include "flags/change/expression.h"
#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/facts/notes.h"
#include "flags/output/rows.h"
#include "flags/read/file.h"
#include "flags/run/run.h"
#include "format/crc32.h"
#include "format/frames.h"
#include "format/inflate.h"
#include "format/json.h"
#include "format/mdl_header.h"
#include "format/names.h"
#include "format/skins.h"
#include "format/zip_data.h"
#include "format/zip_rewrite.h"
#include "generated/palette.h"

namespace {

// The largest skin the page previews: 16 million pixels.
constexpr long long MOST_PREVIEW = 4096LL * 4096LL;

// A row of the table: where its model is, and what examining it found.
struct web_row {
	int fd;
	std::string member;  // in an archive
	mdl_header header;
	game names;
	model_place place;
	skins_problem problem = skins_problem::NONE;
	skin_census census;
};

}  // namespace

// The change of a zip archive under way, from web_zip_plan to
// web_zip_pieces: the plan, each member's new data (its flags put in, then
// deflated by the page where it is deflated), and the bytes of the pieces
// made anew.
struct web_zip {
	int fd = -1;
	zip_plan plan;
	std::vector<std::vector<unsigned char>> data;
	std::string bytes;
};

// The model shown in 3D: its bytes as the script read them, its shape and
// its first skin's images.
struct web_view {
	std::vector<unsigned char> bytes;
	model_shape shape;
	std::vector<skin_frame> skins;
};

struct web_session {
	std::vector<web_row> rows;
	std::string reply;  // the last text given to the script
	std::vector<unsigned char> pixels;  // the last preview
	web_zip zip;
	web_view view;
};

namespace {

void append_float(std::string *out, float value)
{
	char text[32];
	const int n = snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
	out->append(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void append_number(std::string *out, long long value)
{
	char text[24];
	out->append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// What the script is given of a row: {"id":N,"row":{the JSON line of
// tevrin-flags},"game":"quake","flags_at":76,"skin":[width,height]}.
// flags_at is where the flags field is in the file, -1 in a zip archive.
std::string row_reply(std::size_t id, const model_row &row)
{
	std::string out = "{\"id\":";
	append_number(&out, static_cast<long long>(id));
	out += ",\"row\":";
	out += json_line(row);
	out += ",\"game\":\"";
	out += game_key(row.names);
	out += "\",\"flags_at\":";
	append_number(&out,
	    row.place.kind == place_kind::ZIP_MEMBER ? -1 : row.place.offset + FLAG_OFFSET);
	out += ",\"skin\":[";
	append_number(&out, row.header.skin_width);
	out += ',';
	append_number(&out, row.header.skin_height);
	// Where its bytes lie, for the script to read them as one slice: from
	// `offset`, `size` of them (`stored` for a deflated zip member, whose
	// size inflated is `size`); a model file's size the script knows.
	out += "],\"place\":{\"kind\":\"";
	out += row.place.kind == place_kind::FILE    ? "file" :
	    row.place.kind == place_kind::PAK_MEMBER ? "pak" :
						       "zip";
	out += "\",\"offset\":";
	append_number(&out, row.place.offset);
	out += ",\"size\":";
	append_number(&out, row.place.size);
	out += ",\"stored\":";
	append_number(&out, row.place.deflated ? row.place.stored : row.place.size);
	out += ",\"deflated\":";
	out += row.place.deflated ? "true" : "false";
	out += "}}";
	return out;
}

// Reads the bytes of the model of `row`, within them.
long long read_model_bytes(const web_row &row, long long size, inflation *stream, void *buffer,
    std::size_t length, long long offset)
{
	if (offset >= size)
		return 0;
	const std::size_t n = std::min<std::size_t>(length,
	    static_cast<std::size_t>(size - offset));
	if (stream != nullptr)
		return read_inflated(stream, buffer, n, offset);
	return read_at(row.fd, buffer, n, row.place.offset + offset);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE web_session *web_open()
{
	return new web_session;
}

EMSCRIPTEN_KEEPALIVE void web_close(web_session *session)
{
	delete session;
}

// Reports the file the script holds as `fd`, shown as `path`, with the
// effects named as in Hexen II where `hexen2`: each row is handed to the
// script as it comes, each problem written as tevrin-flags writes it on
// standard error. 1 when all went well, 0 when anything failed.
EMSCRIPTEN_KEEPALIVE int web_report(web_session *session, const char *path, int fd, int hexen2)
{
	report_run run;
	run.settings.names = hexen2 ? game::HEXEN2 : game::QUAKE;
	run.printer.json = true;
	run.printer.deliver = [&](const model_row &row, const byte_reader &) {
		web_row kept;
		kept.fd = fd;
		kept.member = row.member;
		kept.header = row.header;
		kept.names = row.names;
		kept.place = row.place;
		session->rows.push_back(kept);
		const std::string reply = row_reply(session->rows.size() - 1, row);
		page_take_row(reply.data(), static_cast<double>(reply.size()));
	};
	const bool good = report_file(&run, path, fd, true);
	finish_rows(&run.printer);
	return good;
}

// Examines the model of row `id`: counts the pixels of its skins that
// holey may make see-through, for its notes, and reads its first skin for
// the preview. Gives {"pixels":ADDRESS,"width":W,"height":H} for a skin,
// whose indices stay at ADDRESS until the next call, or {"problem":TEXT}.
EMSCRIPTEN_KEEPALIVE const char *web_examine(web_session *session, int id)
{
	web_row &row = session->rows.at(static_cast<std::size_t>(id));
	// A model file's size, which its report did not ask for.
	const long long size = row.place.kind == place_kind::FILE ? file_size(row.fd) :
								    row.place.size;
	inflation_owner stream(nullptr, nullptr);
	if (row.place.deflated) {
		stream = make_inflation();
		start_member(stream.get(), file_reader(row.fd), row.place.offset,
		    static_cast<uint64_t>(row.place.stored), nullptr, 0);
	}
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		return read_model_bytes(row, size, stream.get(), buffer, length, offset);
	};
	row.problem = census_of_skins(row.header, size, read, &row.census);
	const skins_problem shown = first_skin_image(row.header, size, read, MOST_PREVIEW,
	    &session->pixels);
	std::string &out = session->reply;
	if (shown == skins_problem::NONE) {
		out = "{\"pixels\":";
		append_number(&out,
		    static_cast<long long>(reinterpret_cast<uintptr_t>(session->pixels.data())));
		out += ",\"width\":";
		append_number(&out, row.header.skin_width);
		out += ",\"height\":";
		append_number(&out, row.header.skin_height);
		out += '}';
	} else {
		out = "{\"problem\":";
		append_json_string(&out,
		    std::string("its skins cannot be shown: ") +
			(shown == skins_problem::BAD_SIZE && row.header.skin_width > 0 &&
				    row.header.skin_height > 0 ?
				"they are too large to preview" :
				skins_problem_text(shown)));
		out += '}';
	}
	return out.c_str();
}

// The notes of --check for row `id` (examined first) with the flags
// `flags`, for the engine numbered `only` (as engine_name numbers them),
// or for every engine when it is -1: [{"code":...,"engines":[...],
// "text":...}, ...].
EMSCRIPTEN_KEEPALIVE const char *web_notes(web_session *session, int id, double flags, int only)
{
	const web_row &row = session->rows.at(static_cast<std::size_t>(id));
	mdl_header header = row.header;
	header.flags = static_cast<uint32_t>(flags);
	std::vector<check_note> notes = notes_for(header, row.names, row.problem, row.census);
	if (only >= 0)
		keep_notes_of(&notes, static_cast<engine>(only));
	session->reply.clear();
	append_json_notes(&session->reply, notes);
	return session->reply.c_str();
}

// The flags field `current` after the --set expression `expression`, with
// the effect names of Hexen II where `hexen2`: {"value":N}, or
// {"error":TEXT} as tevrin-flags says it.
EMSCRIPTEN_KEEPALIVE const char *web_change(web_session *session, const char *expression,
    double current, int hexen2)
{
	flags_change change;
	std::string error;
	std::string &out = session->reply;
	if (!parse_change(expression, hexen2 ? game::HEXEN2 : game::QUAKE, &change, &error)) {
		out = "{\"error\":";
		append_json_string(&out, "--set: " + error);
		out += '}';
	} else {
		out = "{\"value\":";
		append_number(&out, apply_change(change, static_cast<uint32_t>(current)));
		out += '}';
	}
	return out.c_str();
}

// The 32 bits of the flags field in the game (Hexen II where `hexen2`),
// each by the name tevrin-flags gives it, with its effect's note where the
// game names it: [{"bit":0,"name":"rocket","note":"..."}, ...,
// {"bit":9,"name":"bit9","note":null}, ...].
EMSCRIPTEN_KEEPALIVE const char *web_effects(web_session *session, int hexen2)
{
	const game g = hexen2 ? game::HEXEN2 : game::QUAKE;
	std::string &out = session->reply;
	out = "[";
	for (int bit = 0; bit < 32; bit++) {
		out += bit == 0 ? "{\"bit\":" : ",{\"bit\":";
		append_number(&out, bit);
		out += ",\"name\":";
		append_json_string(&out, bit_name(g, bit));
		out += ",\"note\":";
		const auto named = std::find_if(effects().begin(), effects().end(),
		    [&](const effect &e) {
			    return e.bit == bit && effect_name(g, bit) != nullptr;
		    });
		if (named != effects().end())
			append_json_string(&out, named->note);
		else
			out += "null";
		out += '}';
	}
	out += ']';
	return out.c_str();
}

// The engines, as --engine names them, with their own names and the
// palette indices holey makes see-through in each, for a model of Quake
// and of Hexen II:
// [{"name":"quakespasm","title":"QuakeSpasm","holey":{"quake":[255],"hexen2":[255]}}, ...].
EMSCRIPTEN_KEEPALIVE const char *web_engines(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		out += i == 0 ? "{\"name\":" : ",{\"name\":";
		append_json_string(&out, engine_name(e));
		out += ",\"title\":";
		append_json_string(&out, engine_title(e));
		out += ",\"holey\":{";
		for (game g : GAMES) {
			out += g == GAMES[0] ? "\"" : ",\"";
			out += game_key(g);
			out += "\":[";
			bool first = true;
			for (int index : HOLEY_INDICES)
				if (holey_cuts(e, g, index)) {
					out += first ? "" : ",";
					append_number(&out, index);
					first = false;
				}
			out += ']';
		}
		out += "}}";
	}
	out += ']';
	return out.c_str();
}

// The endings of the names the page takes from a folder, as tevrin-flags
// -r does: [".mdl",".pak",...].
EMSCRIPTEN_KEEPALIVE const char *web_endings(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (const char *ending : GAME_FILE_ENDINGS) {
		out += out.size() == 1 ? "" : ",";
		append_json_string(&out, ending);
	}
	out += ']';
	return out.c_str();
}

// Plans the change of the zip archive the script holds as `fd`, with the
// flags `changes` gives its rows ("ID:FLAGS,ID:FLAGS"): each member is read
// whole, checked against its CRC-32 and size, and given its new flags.
// Gives {"members":[{"k":0,"at":ADDRESS,"size":N,"deflate":true}, ...],
// "problems":["MEMBER: why", ...]}: each member's new data at ADDRESS,
// which the script deflates where `deflate` says and hands back with
// web_zip_member; the members at fault left out, as tevrin-flags says why.
EMSCRIPTEN_KEEPALIVE const char *web_zip_plan(web_session *session, int fd, const char *changes)
{
	web_zip &zip = session->zip;
	zip = web_zip{};
	zip.fd = fd;
	std::vector<std::pair<std::string, uint32_t>> wanted;
	for (std::string_view text = changes; !text.empty();) {
		const std::size_t comma = text.find(',');
		const std::string_view term = text.substr(0, comma);
		text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
		const std::size_t colon = term.find(':');
		std::size_t id = 0;
		uint32_t flags = 0;
		std::from_chars(term.data(), term.data() + colon, id);
		std::from_chars(term.data() + colon + 1, term.data() + term.size(), flags);
		if (id < session->rows.size() && session->rows[id].fd == fd)
			wanted.push_back({ session->rows[id].member, flags });
	}
	const auto flags_of = [&](std::string_view name) {
		return std::find_if(wanted.begin(), wanted.end(),
		    [&](const auto &w) { return w.first == name; });
	};
	std::string problems, error;
	const auto problem = [&](std::string_view name, const std::string &why) {
		problems += problems.empty() ? "" : ",";
		append_json_string(&problems, name.empty() ? why : std::string(name) + ": " + why);
	};
	std::string &out = session->reply;
	const long long size = file_size(fd);
	if (!plan_zip_rewrite(
		file_reader(fd), size,
		[&](const zip_member &m) { return flags_of(m.name) != wanted.end(); },
		[&](const zip_member &m, const std::string &why) { problem(m.name, why); },
		&zip.plan, &error)) {
		problem("", error);
		zip.plan.changes.clear();
	}
	inflation_owner stream = make_inflation();
	std::vector<unsigned char> piece;
	std::vector<zip_change> sound;
	for (zip_change &c : zip.plan.changes) {
		const uint32_t flags = flags_of(c.name)->second;
		std::vector<unsigned char> data;
		uint32_t old_crc = 0, crc = 0;
		std::string why;
		const bool read = read_zip_data(
		    file_reader(fd), c, stream.get(),
		    [&](unsigned char *bytes, std::size_t n, uint64_t at) {
			    old_crc = crc32_of(old_crc, bytes, n);
			    put_flags_field(bytes, n, at, flags);
			    crc = crc32_of(crc, bytes, n);
			    data.insert(data.end(), bytes, bytes + n);
			    return true;
		    },
		    &piece, &why);
		if (!read || old_crc != c.crc) {
			problem(c.name,
			    read ? "its data fails its CRC-32: it is damaged already, and is "
				   "left as it is" :
				   why);
			continue;
		}
		c.new_crc = crc;
		c.new_compressed = data.size();
		sound.push_back(c);
		zip.data.push_back(std::move(data));
	}
	zip.plan.changes = sound;
	out = "{\"members\":[";
	for (std::size_t k = 0; k < zip.plan.changes.size(); k++) {
		out += k == 0 ? "{\"k\":" : ",{\"k\":";
		append_number(&out, static_cast<long long>(k));
		out += ",\"at\":";
		append_number(&out,
		    static_cast<long long>(reinterpret_cast<uintptr_t>(zip.data[k].data())));
		out += ",\"size\":";
		append_number(&out, static_cast<long long>(zip.data[k].size()));
		out += zip.plan.changes[k].method == ZIP_DEFLATED ? ",\"deflate\":true}" :
								    ",\"deflate\":false}";
	}
	out += "],\"problems\":[" + problems + "]}";
	return out.c_str();
}

// Room for the new data of member `k` of the zip change, `size` bytes
// deflated by the script: where the script writes them.
EMSCRIPTEN_KEEPALIVE unsigned char *web_zip_member(web_session *session, int k, double size)
{
	std::vector<unsigned char> &data = session->zip.data.at(static_cast<std::size_t>(k));
	data.resize(static_cast<std::size_t>(size));
	session->zip.plan.changes.at(static_cast<std::size_t>(k)).new_compressed = data.size();
	return data.data();
}

// The pieces of the new archive, in order: {"bytes":ADDRESS,"pieces":[[0,
// OFFSET,LENGTH] (of the archive as it is), [1,START,LENGTH] (of the bytes
// made anew, at ADDRESS), [2,ADDRESS,LENGTH] (a member's new data)], ...}
// or {"error":TEXT}.
EMSCRIPTEN_KEEPALIVE const char *web_zip_pieces(web_session *session)
{
	web_zip &zip = session->zip;
	std::string pieces, error;
	const auto piece = [&](int kind, uint64_t a, uint64_t b) {
		pieces += pieces.empty() ? "[" : ",[";
		append_number(&pieces, kind);
		pieces += ',';
		append_number(&pieces, static_cast<long long>(a));
		pieces += ',';
		append_number(&pieces, static_cast<long long>(b));
		pieces += ']';
	};
	zip.bytes.clear();
	zip_sink sink;
	sink.write = [&](const void *bytes, std::size_t size) {
		piece(1, zip.bytes.size(), size);
		zip.bytes.append(static_cast<const char *>(bytes), size);
		return true;
	};
	sink.copy = [&](uint64_t offset, uint64_t length) {
		if (length > 0)
			piece(0, offset, length);
		return true;
	};
	sink.member_data = [&](std::size_t k) {
		piece(2, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(zip.data[k].data())),
		    zip.data[k].size());
		return true;
	};
	std::string &out = session->reply;
	if (!write_zip_rewrite(zip.plan, file_reader(zip.fd), sink, &error)) {
		out = "{\"error\":";
		append_json_string(&out, error);
		out += '}';
		return out.c_str();
	}
	out = "{\"bytes\":";
	append_number(&out, static_cast<long long>(reinterpret_cast<uintptr_t>(zip.bytes.data())));
	out += ",\"pieces\":[" + pieces + "]}";
	return out.c_str();
}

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
// [X,Y,Z],"skins":[[ENDS,ADDRESS],...],"width":W,"height":H}, the arrays
// (float32 s and t of each corner; float32 x, y and z of each corner;
// palette indices) there until the next web_model_room; or {"problem":
// TEXT} for a model that cannot be drawn.
EMSCRIPTEN_KEEPALIVE const char *web_model(web_session *session, int id)
{
	const web_row &row = session->rows.at(static_cast<std::size_t>(id));
	web_view &view = session->view;
	const std::vector<unsigned char> &bytes = view.bytes;
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		if (offset < 0 || static_cast<uint64_t>(offset) > bytes.size())
			return -1;
		const std::size_t n = std::min<std::size_t>(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		std::copy(bytes.begin() + offset,
		    bytes.begin() + offset + static_cast<long long>(n),
		    static_cast<unsigned char *>(buffer));
		return static_cast<long long>(n);
	};
	const long long size = static_cast<long long>(bytes.size());
	std::string error;
	std::string &out = session->reply;
	const skins_problem skins = first_skin_frames(row.header, size, read, MOST_PREVIEW * 16,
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
	const auto address = [](const void *at) {
		return static_cast<long long>(reinterpret_cast<uintptr_t>(at));
	};
	out = "{\"triangles\":";
	append_number(&out, view.shape.triangles);
	out += ",\"texture\":";
	append_number(&out, address(view.shape.texture.data()));
	out += ",\"frames\":[";
	for (std::size_t i = 0; i < view.shape.frames.size(); i++) {
		out += i == 0 ? "[" : ",[";
		append_float(&out, view.shape.frames[i].ends);
		out += ',';
		append_number(&out, address(view.shape.frames[i].positions.data()));
		out += ']';
	}
	out += "],\"low\":[";
	for (int axis = 0; axis < 3; axis++) {
		out += axis == 0 ? "" : ",";
		append_float(&out, view.shape.low[axis]);
	}
	out += "],\"high\":[";
	for (int axis = 0; axis < 3; axis++) {
		out += axis == 0 ? "" : ",";
		append_float(&out, view.shape.high[axis]);
	}
	out += "],\"skins\":[";
	for (std::size_t i = 0; i < view.skins.size(); i++) {
		out += i == 0 ? "[" : ",[";
		append_float(&out, view.skins[i].ends);
		out += ',';
		append_number(&out, address(view.skins[i].pixels.data()));
		out += ']';
	}
	out += "],\"width\":";
	append_number(&out, row.header.skin_width);
	out += ",\"height\":";
	append_number(&out, row.header.skin_height);
	out += '}';
	return out.c_str();
}

// What engine `only` (as engine_name numbers them; -1 for none chosen: the
// game's own, QuakeSpasm's for Quake and uHexen2's for Hexen II) does with
// the flags `flags` of row `id`, for the view: {"engine":"QuakeSpasm",
// "rotate":true,"holey":[255],"trail":"rocket"|null,"caption":["bit 3,
// rotate: rotate", ...]}, each set bit in the words of --explain.
EMSCRIPTEN_KEEPALIVE const char *web_view_facts(web_session *session, int id, double value,
    int only)
{
	const web_row &row = session->rows.at(static_cast<std::size_t>(id));
	const engine e = only >= 0    ? static_cast<engine>(only) :
	    row.names == game::HEXEN2 ? engine::UHEXEN2 :
					engine::QUAKESPASM;
	const uint32_t flags = static_cast<uint32_t>(value);
	std::string &out = session->reply;
	out = "{\"engine\":";
	append_json_string(&out, engine_title(e));
	const int rotate = effect_bit(game::QUAKE, "rotate"),
		  holey = effect_bit(game::QUAKE, "holey");
	out += (flags >> rotate & 1) && engine_use(e, rotate) == bit_use::READS ?
	    ",\"rotate\":true" :
	    ",\"rotate\":false";
	out += ",\"holey\":[";
	bool first = true;
	if ((flags >> holey & 1) && engine_use(e, holey) == bit_use::READS)
		for (int index : HOLEY_INDICES)
			if (holey_cuts(e, row.names, index)) {
				out += first ? "" : ",";
				append_number(&out, index);
				first = false;
			}
	out += "],\"trail\":";
	const char *trail = trail_drawn(e, flags);
	if (trail != nullptr)
		append_json_string(&out, trail);
	else
		out += "null";
	out += ",\"caption\":[";
	first = true;
	for (int bit = 0; bit < 32; bit++) {
		if (!(flags >> bit & 1))
			continue;
		out += first ? "" : ",";
		first = false;
		append_json_string(&out,
		    "bit " + std::to_string(bit) + ", " + bit_name(row.names, bit) + ": " +
			engine_reading(e, bit));
	}
	out += "]}";
	return out.c_str();
}

// The game palette: 256 colours of three bytes, red, green and blue.
EMSCRIPTEN_KEEPALIVE const unsigned char *web_palette()
{
	return PALETTE;
}

}  // extern "C"
