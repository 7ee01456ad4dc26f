// The pieces every line of tevrin-flags' output is made of: names as a
// line, a terminal and JSON give them, the flags, their effects' names,
// the engines' names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"

// `name` for a line that a script splits at its tabs and line breaks: a
// tab, a line break, a backslash and every other control byte as C writes
// them, so that no name can end a field or a line, or forge one. On
// Windows a backslash is the separator of a path, and no name of a file
// holds one, nor a control byte: paths are written as they are there.
void append_escaped(std::string *out, std::string_view name);

// `text` as a terminal may be given it: every control character, C0 and
// DEL, and C1 (U+0080 to U+009F, and the bytes 0x80 to 0x9F where they are
// no part of UTF-8, which a terminal of eight bits acts on), as "?".
void append_for_terminal(std::string *out, std::string_view text);

// The names of the bits set in `bits`, as `names` gives them, joined by
// commas, each as JSON or as it is; "-" for none in a line.
void append_effects(std::string *out, uint32_t bits, game names, bool json);

// The flags as 0x%08x writes them.
void append_flags(std::string *out, uint32_t flags);

// The engines of a note, by the names --engine takes, joined by `joint`,
// each as JSON or as it is.
void append_engines(std::string *out, engine_set engines, const char *joint, bool json);

// A name in JSON, and its bytes in base64 beside it when it is no UTF-8,
// so that a script can open it again: "file":"...","file_bytes":"...".
void append_json_name(std::string *out, const char *key, std::string_view name);
