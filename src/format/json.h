// JSON texts, the format of the reports for scripts and of what the page
// is given.
#pragma once

#include <string>
#include <string_view>

// Appends `bytes` to `out` as a JSON string, quotes included: valid UTF-8
// as it is, with what JSON requires escaped; each byte that is not part of
// valid UTF-8 as \u00XX, the character it is in Latin-1.
void append_json_string(std::string *out, std::string_view bytes);
std::string json_string(std::string_view bytes);

// Appends `bytes` to `out` in base64 (RFC 4648, with its padding), for a
// name that is not UTF-8, which a JSON string cannot hold byte for byte.
void append_base64(std::string *out, std::string_view bytes);
