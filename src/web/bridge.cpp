// The page's side of each function the C++ takes from it (bridge.h): each
// calls its counterpart in web/bridge.js, Module.tevrin.
#include "web/bridge.h"

#include <emscripten.h>

// The result is returned without an await, so readCached must give a number, not a promise.
// `buffer` crosses as an address in the module's memory.
EM_JS(double, page_read_cached, (int fd, void *buffer, double size, double offset),
    { return Module.tevrin.readCached(fd, buffer, size, offset); });

EM_ASYNC_JS(double, page_read_at, (int fd, void *buffer, double size, double offset),
    { return await Module.tevrin.readAt(fd, buffer, size, offset); });

EM_JS(double, page_file_size, (int fd), { return Module.tevrin.fileSize(fd); });

// UTF8ToString stops at a zero byte even before `size`, so text holding one would arrive cut
// short.
EM_JS(void, page_write, (int fd, const char *text, double size),
    { Module.tevrin.write(fd, UTF8ToString(text, size)); });

EM_JS(void, page_take_items, (const char *json, double size),
    { Module.tevrin.takeItems(UTF8ToString(json, size)); });

EM_JS(int, page_start_inflation, (), { return Module.tevrin.startInflation(); });

EM_JS(void, page_end_inflation, (int id), { Module.tevrin.endInflation(id); });

// The C++ caller is suspended until the promise settles, so `input` and `buffer` must stay valid
// throughout.
EM_ASYNC_JS(double, page_inflate,
    (int id, const void *input, double size, int whole, void *buffer, double length, double offset),
    { return await Module.tevrin.inflate(id, input, size, whole, buffer, length, offset); });
