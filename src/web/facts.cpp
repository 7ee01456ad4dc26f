// The facts the page shows and asks by: the games with their effects, the
// engines, the endings of the files a folder is read by, each asked here
// of the tables tevrin-flags reads.
#include "web/bridge.h"

#include <algorithm>
#include <emscripten.h>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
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
// does), the others the words of a Half-Life model and of its textures,
// whose names follow the file: [{"key":"quake","name":"Quake",
// "chosen":true,"effects":[...]}, ...]. web_change takes the keys.
EMSCRIPTEN_KEEPALIVE const char *web_games(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (const game_naming &n : game_namings()) {
		out += out.size() == 1 ? "{" : ",{";
		append_string_field(&out, "key", n.key, true);
		append_string_field(&out, "name", n.name);
		out += n.chosen ? ",\"chosen\":true" : ",\"chosen\":false";
		out += ",\"effects\":";
		append_effects(&out, n.g);
		out += '}';
	}
	out += ']';
	return out.c_str();
}

// The engines of Quake's and Hexen II's models, the first
// QUAKE_ENGINE_COUNT of those --engine takes, as it names and numbers
// them, with their own names: [{"name":"quakespasm","title":"QuakeSpasm"},
// ...].
EMSCRIPTEN_KEEPALIVE const char *web_engines(web_session *session)
{
	std::string &out = session->reply;
	out = "[";
	for (int i = 0; i < QUAKE_ENGINE_COUNT; i++) {
		const engine e = static_cast<engine>(i);
		out += i == 0 ? "{" : ",{";
		append_string_field(&out, "name", engine_name(e), true);
		append_string_field(&out, "title", engine_title(e));
		out += '}';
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
