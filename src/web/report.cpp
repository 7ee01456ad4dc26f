// The page's report: each file it is given reported as tevrin-flags
// reports it, its rows and problems handed to the script as JSON in
// batches as they come; each row examined (its skins' census, for the
// notes, and whether its first skin can be previewed), its notes, a batch
// of rows at a time; its preview in colour, read anew; and the --set
// expressions of the page's field.
#include "web/bridge.h"

#include <algorithm>
#include <emscripten.h>
#include <functional>

#include "base/platform.h"
#include "flags/change/expression.h"
#include "flags/notes/notes.h"
#include "flags/notes/studio.h"
#include "flags/output/rows.h"
#include "flags/read/file.h"
#include "format/json.h"
#include "format/studio.h"
#include "web/reply.h"
#include "web/session.h"

namespace {

// The largest skin the page previews: 16 million pixels.
constexpr long long MOST_PREVIEW = 4096LL * 4096LL;

// The report's rows go to the script in batches: the first as soon as it
// makes a screen of the table, the rest this many at a time, so that the
// cost of a call and of its parse is not paid a row at a time.
constexpr std::size_t FIRST_BATCH = 32, BATCH = 1024;

// What the script is given of a row: {"id":N,"name":"FILE:MEMBER","row":
// {the JSON line of tevrin-flags},"game":"quake","textures_from":"own"|
// "texture file"|"missing"|"not a texture file","texture_file_name":...
// (a Half-Life model's textures: its own, from its texture file, which is
// not there, or is none; that file's name),"skin":[width,height],
// "place":{"kind":"file"|"pak"|"zip","offset":N,"size":N,"stored":N,
// "deflated":false}}: where its bytes lie, for the script to read them as
// one slice (`stored` bytes from `offset`, `size` once inflated; a model
// file's size the script knows).
std::string row_reply(std::size_t id, const model_row &row, const model_place &place)
{
	std::string out = "{\"id\":";
	append_number(&out, static_cast<long long>(id));
	out += ",\"name\":";
	append_json_string(&out, shown_name(row.file, row.in_archive ? &row.member : nullptr));
	out += ",\"row\":";
	out += json_line(row);
	out += ",\"game\":\"";
	out += game_key(row.names);
	out += "\",\"textures_from\":\"";
	out += row.from == textures_from::OWN       ? "own" :
	    row.from == textures_from::TEXTURE_FILE ? "texture file" :
	    row.from == textures_from::MISSING      ? "missing" :
						      "not a texture file";
	out += '"';
	append_string_field(&out, "texture_file_name", row.texture_file);
	out += ",\"skin\":[";
	append_number(&out, row.header.skin_width);
	out += ',';
	append_number(&out, row.header.skin_height);
	out += "],\"place\":{\"kind\":\"";
	out += place.kind == place_kind::FILE    ? "file" :
	    place.kind == place_kind::PAK_MEMBER ? "pak" :
						   "zip";
	out += "\",\"offset\":";
	append_number(&out, place.offset);
	out += ",\"size\":";
	append_number(&out, place.size);
	out += ",\"stored\":";
	append_number(&out, place.deflated ? place.stored : place.size);
	out += ",\"deflated\":";
	out += place.deflated ? "true" : "false";
	out += "}}";
	return out;
}

// Hands the batch of the report's items to the script, if it has any.
void hand_batch(web_session *session)
{
	if (session->batched == 0)
		return;
	session->batch += ']';
	page_take_items(session->batch.data(), static_cast<double>(session->batch.size()));
	session->batch.clear();
	session->batched = 0;
}

// Adds an item of the report, {"row":...} (with "check":... where the row
// was examined) or {"problem":...}, to the batch: handed to the script once
// the batch is full.
void batch_item(web_session *session, const char *kind, const std::string &json,
    const std::string &check, std::size_t *handed)
{
	std::string &batch = session->batch;
	batch += session->batched == 0 ? "[{\"" : ",{\"";
	batch += kind;
	batch += "\":";
	batch += json;
	if (!check.empty()) {
		batch += ",\"check\":";
		batch += check;
	}
	batch += '}';
	session->batched++;
	if (session->batched >= (*handed == 0 ? FIRST_BATCH : BATCH)) {
		*handed += session->batched;
		hand_batch(session);
	}
}

// Reads the bytes of the model of `row` with a reader that `use` is given,
// with the model's size: a member of a zip archive inflated as it is read.
// False when there is no memory for the inflation.
bool with_model_reader(const web_row &row,
    const std::function<void(const byte_reader &, long long)> &use)
{
	// A model file's size, which its report did not ask for.
	const long long size = row.place.kind == place_kind::FILE ? file_size(row.fd) :
								    row.place.size;
	inflation_owner stream = row.place.deflated ? make_inflation() :
						      inflation_owner(nullptr, nullptr);
	if (row.place.deflated && !stream)
		return false;
	if (stream)
		start_member(stream.get(), file_reader(row.fd), row.place.offset,
		    static_cast<uint64_t>(row.place.stored), nullptr, 0);
	use(model_reader(row, size, stream.get()), size);
	return true;
}

// Examines the model of `row`, once: counts the pixels of its skins that
// holey may make see-through, for its notes, and finds whether its first
// skin can be previewed.
void examine_row(web_row *row)
{
	if (row->examined)
		return;
	row->examined = true;
	const bool read = with_model_reader(*row, [row](const byte_reader &read, long long size) {
		if (!row->header.known->alias) {
			// A Half-Life model's textures' pixels of index 255, for its
			// notes, where they are its own; no model of another layout
			// than Quake's has a skin to preview.
			long long failure = 0;
			if (row->from == textures_from::OWN && !row->textures.empty())
				count_see_through(read, size, &row->textures, &failure);
			row->place.size = size;
			row->skin_problem =
			    "no preview: the page previews Quake's and Hexen II's skins";
			return;
		}
		row->census = census_of_model(row->header, size, read);
		// Every skin read whole by the census, the first can be previewed
		// where it is not too large; only otherwise is it read for why.
		if (row->census.skins_fault == skins_problem::NONE &&
		    static_cast<long long>(row->header.skin_width) * row->header.skin_height <=
			MOST_PREVIEW)
			return;
		std::vector<unsigned char> skin;
		const skins_problem shown = first_skin_image(row->header, size, read, MOST_PREVIEW,
		    &skin);
		if (shown != skins_problem::NONE)
			row->skin_problem = std::string("its skins cannot be shown: ") +
			    (shown == skins_problem::BAD_SIZE && row->header.skin_width > 0 &&
					row->header.skin_height > 0 ?
				    "they are too large to preview" :
				    skins_problem_text(shown));
	});
	if (!read)
		row->skin_problem = "out of memory";
}

// The notes of --check for `row` (examined) with the flags `flags`, for
// the engine numbered `only`, or every engine for -1, added to `out`.
void append_row_notes(std::string *out, const web_row &row, uint32_t flags, int only)
{
	mdl_header header = row.header;
	header.flags = flags;
	std::vector<check_note> notes = header.known->studio ?
	    studio_notes({ &header, row.place.size, &row.textures, row.from, row.texture_file }) :
	    notes_for(header, row.names, row.census);
	if (only >= 0)
		keep_notes_of(&notes, static_cast<engine>(only));
	append_json_notes(out, notes);
}

// What examining `row` found, as the script is given it: {} or
// {"problem":TEXT}, without its closing brace.
void append_examined(std::string *out, const web_row &row)
{
	*out += '{';
	if (!row.skin_problem.empty()) {
		*out += "\"problem\":";
		append_json_string(out, row.skin_problem);
	}
}

// What examining `row` found and its notes for the flags it was read
// with, for the engine `only`: {"problem":TEXT,"notes":[...]}, "problem"
// only for a skin that cannot be shown.
void append_check(std::string *out, const web_row &row, int only)
{
	append_examined(out, row);
	*out += row.skin_problem.empty() ? "\"notes\":" : ",\"notes\":";
	append_row_notes(out, row, row.header.flags, only);
	*out += '}';
}

}  // namespace

web_row &row_of(web_session *session, int id)
{
	return session->rows.at(static_cast<std::size_t>(id));
}

engine shown_engine(const web_row &row, int only)
{
	return only >= 0 ? static_cast<engine>(only) : engine_of_game(row.names);
}

byte_reader model_reader(const web_row &row, long long size, inflation *stream)
{
	const byte_reader file = file_reader(row.fd, row.place.offset);
	return [file, size, stream](void *buffer, std::size_t length, long long offset) {
		if (offset >= size)
			return 0LL;
		const std::size_t n = std::min<std::size_t>(length,
		    static_cast<std::size_t>(size - offset));
		return stream != nullptr ? read_inflated(stream, buffer, n, offset) :
					   file(buffer, n, offset);
	};
}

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
// effects named as the game of the key `game` names them (web_games gives
// the keys): its rows and problems are handed to the script in batches as
// they come, each row after the first batch examined as it comes, with its
// notes for the engine `only` (-1: every engine), as web_check gives them.
// A file `named` (chosen as itself) is read whatever it is; one found in a
// folder, as a folder's walk reads it, a texture file or a sequence file
// passed over. 1 when all went well, 0 when anything failed.
EMSCRIPTEN_KEEPALIVE int web_report(web_session *session, const char *path, int fd,
    const char *game, int named, int only)
{
	run_settings settings;
	if (!naming_of_key(game, &settings.names))
		settings.names = game::QUAKE;
	settings.textures = true;
	settings.rows_without_textures = true;
	settings.textures_shown = true;
	report_sink sink;
	std::size_t handed = 0, examined = session->rows.size();
	sink.model = [&](const model_row &row, const model_place &place) {
		web_row kept;
		kept.fd = fd;
		kept.file = row.file;
		kept.member = row.member;
		kept.in_archive = row.in_archive;
		kept.header = row.header;
		kept.names = row.names;
		kept.place = place;
		if (row.textures != nullptr)
			kept.textures = *row.textures;
		kept.texture_file = row.texture_file;
		kept.from = row.from;
		session->rows.push_back(std::move(kept));
		// Once the first screen's rows are with the script, they are
		// examined, and each row after them as it comes, while the blocks
		// that hold it are read: an archive is read once, not once for its
		// rows and again for their notes, and the notes come with the rows.
		std::string check;
		if (handed > 0) {
			for (; examined < session->rows.size(); examined++)
				examine_row(&session->rows[examined]);
			append_check(&check, session->rows.back(), only);
		}
		batch_item(session, "row", row_reply(session->rows.size() - 1, row, place), check,
		    &handed);
		if (handed > 0)
			for (; examined < session->rows.size(); examined++)
				examine_row(&session->rows[examined]);
	};
	sink.problem = [&](const problem &found) {
		std::string reply;
		append_problem(&reply, found);
		batch_item(session, "problem", reply, std::string(), &handed);
	};
	report_run run = make_run(settings, sink);
	const int reported = report_file(&run, path, fd, named != 0);
	hand_batch(session);
	return reported;
}

// Examines the model of row `id` (examine_row): {} once it is examined,
// or {"problem":TEXT} for a skin that cannot be shown.
EMSCRIPTEN_KEEPALIVE const char *web_examine(web_session *session, int id)
{
	web_row &row = row_of(session, id);
	examine_row(&row);
	std::string &out = session->reply;
	out.clear();
	append_examined(&out, row);
	out += '}';
	return out.c_str();
}

// Examines `count` rows from row `first`, and gives what each was found to
// be with its notes for the flags it was read with, for the engine `only`
// (-1: every engine): [{"problem":TEXT,"notes":[...]}, ...], "problem"
// only for a skin that cannot be shown. A whole archive is checked a
// batch at a time, not a call a row.
EMSCRIPTEN_KEEPALIVE const char *web_check(web_session *session, int first, int count, int only)
{
	std::string &out = session->reply;
	out = "[";
	const std::size_t end = std::min(session->rows.size(),
	    static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
	for (std::size_t id = static_cast<std::size_t>(first); id < end; id++) {
		web_row &row = session->rows[id];
		examine_row(&row);
		out += id == static_cast<std::size_t>(first) ? "" : ",";
		append_check(&out, row, only);
	}
	out += ']';
	return out.c_str();
}

// The preview of row `id` (examined first) with the flags `flags`, as the
// engine `only` (-1: its game's own) draws it, at most `most_height` rows
// high (the nearest pixel of the skin taken for each of its own), its
// first skin read anew:
// {"pixels":ADDRESS,"width":W,"height":H,"skin_width":SW,"skin_height":SH,
// "engine":"QuakeSpasm","see_through":[255]}, four bytes a pixel at
// ADDRESS until the next call; {} for a row with none.
EMSCRIPTEN_KEEPALIVE const char *web_preview(web_session *session, int id, double flags, int only,
    int most_height)
{
	const web_row &row = row_of(session, id);
	std::string &out = session->reply;
	std::vector<unsigned char> skin;
	if (!row.examined || !row.skin_problem.empty() ||
	    !with_model_reader(row,
		[&](const byte_reader &read, long long size) {
			if (first_skin_image(row.header, size, read, MOST_PREVIEW, &skin) !=
			    skins_problem::NONE)
				skin.clear();
		}) ||
	    skin.empty())
		return (out = "{}").c_str();
	const engine e = shown_engine(row, only);
	const std::vector<int> cut = see_through(e, row.names, static_cast<uint32_t>(flags));
	const int skin_width = row.header.skin_width, skin_height = row.header.skin_height;
	const int height = most_height > 0 ? std::min(skin_height, most_height) : skin_height;
	const int width = std::max(1,
	    static_cast<int>(static_cast<long long>(skin_width) * height / skin_height));
	std::vector<unsigned char> shown(
	    static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
			    static_cast<std::size_t>(x)] =
			    skin[static_cast<std::size_t>(
				     static_cast<long long>(y) * skin_height / height) *
				    static_cast<std::size_t>(skin_width) +
				static_cast<std::size_t>(
				    static_cast<long long>(x) * skin_width / width)];
	colour_pixels(shown.data(), shown.size(), cut, {}, &session->pixels);
	out = "{\"pixels\":";
	append_number(&out, address_of(session->pixels.data()));
	out += ",\"width\":";
	append_number(&out, width);
	out += ",\"height\":";
	append_number(&out, height);
	out += ",\"skin_width\":";
	append_number(&out, skin_width);
	out += ",\"skin_height\":";
	append_number(&out, skin_height);
	out += ",\"engine\":";
	append_json_string(&out, engine_title(e));
	out += ",\"see_through\":[";
	for (std::size_t i = 0; i < cut.size(); i++) {
		out += i == 0 ? "" : ",";
		append_number(&out, cut[i]);
	}
	out += "]}";
	return out.c_str();
}

// The notes of --check for row `id` (examined first) with the flags
// `flags`, for the engine numbered `only` (as engine_name numbers them),
// or for every engine when it is -1, as append_json_notes gives them.
EMSCRIPTEN_KEEPALIVE const char *web_notes(web_session *session, int id, double flags, int only)
{
	session->reply.clear();
	append_row_notes(&session->reply, row_of(session, id), static_cast<uint32_t>(flags), only);
	return session->reply.c_str();
}

// The flags field `current` after the --set expression `expression`, with
// the effect names of the naming whose key is `names` (web_games gives
// them): {"value":N}, or {"error":TEXT} as tevrin-flags says it.
EMSCRIPTEN_KEEPALIVE const char *web_change(web_session *session, const char *expression,
    double current, const char *names)
{
	flags_change change;
	std::string error;
	std::string &out = session->reply;
	game g = game::QUAKE;
	if (!naming_of_key(names, &g)) {
		out = "{\"error\":";
		append_json_string(&out, std::string("no such game: ") + names);
		out += '}';
	} else if (!parse_change(expression, g, &change, &error)) {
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

}  // extern "C"
