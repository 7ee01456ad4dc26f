// JSON texts for scripts.
#pragma once

#include <string>
#include <string_view>

// `bytes` as a JSON string, quotes included: valid UTF-8 as it is, with
// what JSON requires escaped; each byte that is not part of valid UTF-8 as
// \u00XX, the character it is in Latin-1.
std::string json_string(std::string_view bytes);
