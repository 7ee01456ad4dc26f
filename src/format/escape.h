// Copying a text with some of its bytes written another way, as the lines
// for scripts and JSON write names: the runs of bytes that go in as they
// are go in at once, and only the others one by one.
#pragma once

#include <string>
#include <string_view>

// Appends `text` to `out`: each run of bytes for which `plain(byte)` holds
// as it is, and at each other byte what `escape(out, rest)` appends of
// the start of the rest of the text, which gives how many bytes it took
// (one at least).
template <typename is_plain, typename escaper>
void append_escaped_runs(std::string *out, std::string_view text, is_plain plain, escaper escape)
{
	while (!text.empty()) {
		std::size_t run = 0;
		while (run < text.size() && plain(static_cast<unsigned char>(text[run])))
			run++;
		out->append(text.data(), run);
		text.remove_prefix(run);
		if (!text.empty())
			text.remove_prefix(escape(out, text));
	}
}
