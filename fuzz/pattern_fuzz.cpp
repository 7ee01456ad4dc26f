// The member patterns on any pattern and name, against an independent
// reading: a recursive matcher written here from the rules alone.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "format/pattern.h"

// a to z and A to Z as one letter.
static char fold(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The set from `p` (after its "["), and whether `c` is in it; `end` gets
// the index after its "]".
static bool set_has(const std::string &p, std::size_t i, char c, std::size_t *end)
{
	bool negate = i < p.size() && p[i] == '!';
	if (negate)
		i++;
	bool found = false;
	bool first = true;
	while (i < p.size() && (first || p[i] != ']')) {
		first = false;
		char lo = p[i] == '\\' ? p[++i] : p[i];
		i++;
		char hi = lo;
		if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
			hi = p[i + 1] == '\\' ? p[i + 2] : p[i + 1];
			i += p[i + 1] == '\\' ? 3 : 2;
		}
		for (char x : { c, fold(c), c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c })
			found = found ||
			    (static_cast<unsigned char>(x) >= static_cast<unsigned char>(lo) &&
				static_cast<unsigned char>(x) <= static_cast<unsigned char>(hi));
	}
	*end = i + 1;
	return found != negate;
}

// Whether p[i..] matches n[j..], each answer kept in `known` (-1 for not
// yet), so that stars cost no more than the table.
static bool reference(const std::string &p, std::size_t i, const std::string &n, std::size_t j,
    std::vector<signed char> &known)
{
	signed char &answer = known[i * (n.size() + 1) + j];
	if (answer >= 0)
		return answer;
	bool result;
	if (i == p.size())
		result = j == n.size();
	else if (p[i] == '*')
		result = reference(p, i + 1, n, j, known) ||
		    (j < n.size() && reference(p, i, n, j + 1, known));
	else if (j == n.size())
		result = false;
	else if (p[i] == '?')
		result = reference(p, i + 1, n, j + 1, known);
	else if (p[i] == '[') {
		std::size_t end;
		result = set_has(p, i + 1, n[j], &end) && reference(p, end, n, j + 1, known);
	} else if (p[i] == '\\')
		result = p[i + 1] == n[j] && reference(p, i + 2, n, j + 1, known);
	else
		result = fold(p[i]) == fold(n[j]) && reference(p, i + 1, n, j + 1, known);
	answer = result;
	return result;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	const std::size_t split = text.find('\0');
	if (split == std::string::npos || split > 24 || text.size() - split > 40)
		return 0;
	const std::string pattern = text.substr(0, split), name = text.substr(split + 1);
	std::string error;
	if (!valid_pattern(pattern, &error))
		return 0;
	std::vector<signed char> known((pattern.size() + 1) * (name.size() + 1), -1);
	if (pattern_matches(pattern, name) != reference(pattern, 0, name, 0, known))
		abort();
	return 0;
}
