// The facts the page shows and asks by: the games with their effects, the
// engines, the endings of the files a folder is read by, each asked here
// of the tables tevrin-flags reads.
#include "web/bridge.h"

#include <algorithm>
#include <emscripten.h>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "format/byte_order.h"
#include "format/inflate.h"
#include "format/json.h"
#include "format/names.h"
#include "web/reply.h"
#include "web/session.h"

namespace {

// The 32 bits of the flags field in the game `g`, each by the name
// tevrin-flags gives it, with its effect's note where the game names it:
// [{"bit":0,"name":"rocket","note":"..."}, ..., {"bit":9,"name":"bit9",
// "note":null}, ...].
void append_effects(std::string *out, game g)
{
	*out += '[';
	for (int bit = 0; bit < 32; bit++) {
		*out += bit == 0 ? "{\"bit\":" : ",{\"bit\":";
		append_number(out, bit);
		*out += ",\"name\":";
		append_json_string(out, bit_name(g, bit));
		*out += ",\"note\":";
		if (const char *note = effect_note(g, bit))
			append_json_string(out, note);
		else
			*out += "null";
		*out += '}';
	}
	*out += ']';
}

}  // namespace

extern "C" {

// Each way a word's bits are named (game_namings), the first the one
// shown first, each "chosen" where the game switch offers it (as --game
// does), the others the words of a Half-Life model and of its textures
// ("textures" true), whose names follow the file, each with what a bit it
// does not name is: [{"key":"quake","name":"Quake","chosen":true,
// "textures":false,"unnamed":"...","effects":[...]}, ...]. web_change
// takes the keys.
EMSCRIPTEN_KEEPALIVE const char *web_games(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (const game_naming &n : game_namings()) {
		out += out.size() == 1 ? "{" : ",{";
		append_string_field(&out, "key", n.key, true);
		append_string_field(&out, "name", n.name);
		out += n.chosen ? ",\"chosen\":true" : ",\"chosen\":false";
		out += n.textures ? ",\"textures\":true" : ",\"textures\":false";
		append_string_field(&out, "unnamed", n.unnamed);
		out += ",\"effects\":";
		append_effects(&out, n.g);
		out += '}';
	}
	out += ']';
	return out.c_str();
}

// The engines --engine takes, as it names and numbers them (those of
// Quake's and Hexen II's models, then Half-Life's), with their own names:
// [{"name":"quakespasm","title":"QuakeSpasm"}, ...].
EMSCRIPTEN_KEEPALIVE const char *web_engines(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		out += i == 0 ? "{" : ",{";
		append_string_field(&out, "name", engine_name(e), true);
		append_string_field(&out, "title", engine_title(e));
		out += '}';
	}
	out += ']';
	return out.c_str();
}

// The alphas of the colours the view is given (reply.h): {"cut":0,
// "glowing":128,"lit":255}.
EMSCRIPTEN_KEEPALIVE const char *web_alphas(web_session *session)
{
	std::string &out = session->reply;
	out = "{\"cut\":";
	append_number(&out, ALPHA_CUT);
	out += ",\"glowing\":";
	append_number(&out, ALPHA_GLOWING);
	out += ",\"lit\":";
	append_number(&out, ALPHA_LIT);
	out += '}';
	return out.c_str();
}

// What the page says of a model whose bytes the browser could not read,
// before the browser's own words, and of one whose deflated data will not
// inflate: {"unreadable":...,"corrupt":...}.
EMSCRIPTEN_KEEPALIVE const char *web_messages(web_session *session)
{
	std::string &out = session->reply;
	out = "{";
	append_string_field(&out, "unreadable", "it cannot be read", true);
	append_string_field(&out, "corrupt", CORRUPT_DEFLATED);
	out += '}';
	return out.c_str();
}

// Room for `size` bytes of paths, each its length in four little-endian
// bytes and its UTF-8: where the script writes them for web_paths_order.
EMSCRIPTEN_KEEPALIVE unsigned char *web_paths_room(web_session *session, double size)
{
	session->paths.assign(static_cast<std::size_t>(size), 0);
	return session->paths.data();
}

// The order of the `count` paths in the room as tevrin-flags -r reports
// the files of a folder, '/' between its folders: the byte order of their
// UTF-8, a folder's name sorting as if the separator followed it (which,
// in whole paths, it does): [INDEX, ...].
EMSCRIPTEN_KEEPALIVE const char *web_paths_order(web_session *session, int count)
{
	std::vector<std::string_view> paths;
	const unsigned char *at = session->paths.data();
	for (int i = 0; i < count; i++) {
		const uint32_t length = little_endian_32(at);
		paths.push_back(std::string_view(reinterpret_cast<const char *>(at) + 4, length));
		at += 4 + length;
	}
	std::vector<int> order(paths.size());
	for (std::size_t i = 0; i < order.size(); i++)
		order[i] = static_cast<int>(i);
	std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
		return paths[static_cast<std::size_t>(a)] < paths[static_cast<std::size_t>(b)];
	});
	std::string &out = session->reply;
	out = "[";
	for (std::size_t i = 0; i < order.size(); i++) {
		out += i == 0 ? "" : ",";
		append_number(&out, order[i]);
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

}  // extern "C"
