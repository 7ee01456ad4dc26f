// The patterns that --member takes, as a shell writes them, matched against
// the whole name of an archive's member: "*" matches any run of bytes, "/"
// included, "?" one byte, "[...]" one byte of a set, with ranges ("a-z")
// and "!" first for the bytes not in it ("]" first stands for itself),
// and "\" makes the next byte stand for itself. Only the ASCII letters
// fold, as the engines fold names.
#pragma once

#include <string>
#include <string_view>

// True when `pattern` is one; otherwise false, with what is wrong in
// `error`: a "[" that is never closed, or a "\" with nothing after it.
bool valid_pattern(std::string_view pattern, std::string *error);

// True when `name` matches the whole of `pattern`, which valid_pattern has
// accepted.
bool pattern_matches(std::string_view pattern, std::string_view name);
