// The bridge between the page's module (tevrin-flags' code compiled to
// WebAssembly) and its script, in both directions: every function the C++
// takes from the page, each with the name of its JavaScript counterpart in
// web/bridge.js (Module.tevrin, the `bridge` object given to the module at
// its start), and every function the page calls (with Module.ccall, by
// these names). Numbers cross as doubles, so that offsets and sizes of
// files over 2 GiB keep every bit; texts cross as UTF-8.
#pragma once

#include <cstddef>
#include <emscripten/em_macros.h>

struct web_session;

extern "C" {

// From the page (bridge.cpp defines each as its JavaScript counterpart).

// Module.tevrin.readCached(fd, buffer, size, offset): copies `size` bytes
// at `offset` of the file the page holds as `fd` into `buffer` from a
// block the page has read already, without waiting: the number copied
// (fewer where the file ends), -1 for no such file, or -2 when no block
// holds them.
double page_read_cached(int fd, void *buffer, double size, double offset);

// Module.tevrin.readAt(fd, buffer, size, offset): the same, waiting for the
// browser to read the file (File.slice) when no block holds the bytes; -1
// for a read that failed.
// A wait costs the module an unwinding of its stack (Asyncify), which is
// why a read that a block holds is copied by page_read_cached instead. A
// function that waits is imported under the name EM_ASYNC_JS gives it.
double page_read_at(int fd, void *buffer, double size, double offset)
    EM_IMPORT(__asyncjs__page_read_at);

// Module.tevrin.fileSize(fd): the size of the file `fd`, or -1.
double page_file_size(int fd);

// Module.tevrin.write(fd, text): `size` bytes of UTF-8 text for standard
// output (1) or error (2).
void page_write(int fd, const char *text, double size);

// Module.tevrin.takeItems(json): rows of the report and what went wrong
// with a file or a member of it, in the order they came: `size` bytes of
// a JSON array of {"row":...} and {"problem":...}.
void page_take_items(const char *json, double size);

// Module.tevrin.startInflation() and endInflation(id): a stream of the
// browser's DecompressionStream("deflate-raw") for the members of an
// archive, and its end.
int page_start_inflation();
void page_end_inflation(int id);

// Module.tevrin.inflate(id, input, size, whole, buffer, length, offset):
// inflates the `size` compressed bytes at `input` (`whole`: all of the
// member's) in the stream `id`, and copies `length` bytes from `offset` of
// what comes out into `buffer`: the number copied (fewer where the stream
// ends), -2 when the piece ends before it gives them, or -1 when the
// stream is corrupt or ends before its compressed bytes do.
double page_inflate(int id, const void *input, double size, int whole, void *buffer, double length,
    double offset) EM_IMPORT(__asyncjs__page_inflate);

// To the page, called by web/bridge.js: the report (report.cpp), the facts
// it shows (facts.cpp), the changes (change.cpp), the view (view.cpp) and
// the slots of a folder (slots.cpp).
// A session is what the module keeps between calls (session.h). Texts
// given back stay until the next call.

web_session *web_open();
void web_close(web_session *session);
int web_report(web_session *session, const char *path, int fd, const char *game, int named,
    int only);
const char *web_examine(web_session *session, int id);
const char *web_check(web_session *session, int first, int count, int only);
const char *web_preview(web_session *session, int id, double flags, int only, int most_height);
const char *web_notes(web_session *session, int id, double flags, int only);
const char *web_change(web_session *session, const char *expression, double current,
    const char *names);
const char *web_games(web_session *session);
const char *web_engines(web_session *session);
const char *web_endings(web_session *session);
unsigned char *web_paths_room(web_session *session, double size);
const char *web_paths_order(web_session *session, int count);
const char *web_alphas(web_session *session);
const char *web_messages(web_session *session);
double *web_change_room(web_session *session, int count);
const char *web_change_plan(web_session *session, int fd, const char *path);
void web_written(web_session *session, int id, int texture, double flags);
unsigned char *web_zip_member(web_session *session, int k, double size);
const char *web_zip_pieces(web_session *session);
unsigned char *web_model_room(web_session *session, double size);
const char *web_model(web_session *session, int id);
const char *web_view_skins(web_session *session, int id, double value, int only);
const char *web_view_facts(web_session *session, int id, double value, int only);
int web_slot_name(web_session *session, const char *name);
void web_slot_file(web_session *session, const char *path, int fd);
const char *web_slots(web_session *session, const char *mod, int ignore_case);
}
