// The rows of a table looked up by a key, as the tables of facts, words
// and formats are: one lookup for them all.
#pragma once

#include <cstddef>

// The first row of `table` whose field `key` is `value`, or nullptr.
template <typename row, typename field, std::size_t count>
const row *row_of(const row (&table)[count], field row::*key, field value)
{
	for (const row &r : table)
		if (r.*key == value)
			return &r;
	return nullptr;
}
