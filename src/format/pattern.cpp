#include "format/pattern.h"

#include "format/names.h"

#include <initializer_list>

namespace {

// Where the set that starts at `at` (just after its "[") ends: the index
// of its "]", or npos when it is not closed.
std::size_t set_end(std::string_view pattern, std::size_t at)
{
	if (at < pattern.size() && pattern[at] == '!')
		at++;
	// A "]" first is a member of the set.
	if (at < pattern.size() && pattern[at] == ']')
		at++;
	for (; at < pattern.size(); at++) {
		if (pattern[at] == '\\')
			at++;
		else if (pattern[at] == ']')
			return at;
	}
	return std::string_view::npos;
}

// True when `c` is in the set `set` (what lies between "[" and "]"), its
// letters in either case.
bool in_set(std::string_view set, char c)
{
	bool negated = false;
	if (!set.empty() && set[0] == '!') {
		negated = true;
		set.remove_prefix(1);
	}
	const auto byte = [](char x) { return static_cast<unsigned char>(x); };
	const char lower = lower_ascii(c), upper = upper_ascii(c);
	bool found = false;
	for (std::size_t i = 0; i < set.size() && !found;) {
		char first = set[i++];
		if (first == '\\' && i < set.size())
			first = set[i++];
		char last = first;
		// A "-" between two bytes makes a range; one at the end is itself.
		if (i + 1 < set.size() && set[i] == '-') {
			last = set[i + 1];
			i += 2;
			if (last == '\\' && i < set.size())
				last = set[i++];
		}
		for (char x : { c, lower, upper })
			found = found || (byte(x) >= byte(first) && byte(x) <= byte(last));
	}
	return found != negated;
}

// True when the byte `c` matches the single element of `pattern` at `at`
// (a byte, "?", an escape or a set), whose end it gives in `next`.
bool element_matches(std::string_view pattern, std::size_t at, char c, std::size_t *next)
{
	const char p = pattern[at];
	if (p == '?') {
		*next = at + 1;
		return true;
	}
	if (p == '[') {
		const std::size_t end = set_end(pattern, at + 1);
		*next = end + 1;
		return in_set(pattern.substr(at + 1, end - at - 1), c);
	}
	if (p == '\\') {
		*next = at + 2;
		return pattern[at + 1] == c;
	}
	*next = at + 1;
	return lower_ascii(p) == lower_ascii(c);
}

}  // namespace

bool valid_pattern(std::string_view pattern, std::string *error)
{
	for (std::size_t at = 0; at < pattern.size(); at++) {
		if (pattern[at] == '\\' && at + 1 == pattern.size()) {
			*error = "ends with a \\ that quotes nothing";
			return false;
		}
		if (pattern[at] == '\\') {
			at++;
		} else if (pattern[at] == '[') {
			const std::size_t end = set_end(pattern, at + 1);
			if (end == std::string_view::npos) {
				*error = "has a [ that is never closed";
				return false;
			}
			at = end;
		}
	}
	return true;
}

bool pattern_matches(std::string_view pattern, std::string_view name)
{
	// The classic walk: on a mismatch, the last "*" takes one byte more.
	std::size_t p = 0, n = 0;
	std::size_t star = std::string_view::npos, star_n = 0;
	while (n < name.size()) {
		std::size_t next;
		if (p < pattern.size() && pattern[p] == '*') {
			star = ++p;
			star_n = n;
		} else if (p < pattern.size() && element_matches(pattern, p, name[n], &next)) {
			p = next;
			n++;
		} else if (star != std::string_view::npos) {
			p = star;
			n = ++star_n;
		} else {
			return false;
		}
	}
	while (p < pattern.size() && pattern[p] == '*')
		p++;
	return p == pattern.size();
}
