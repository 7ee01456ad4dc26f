// The data of a zip archive's member, read whole, as a change of it reads
// it: inflated where it is deflated, and checked against the sizes its
// entry gives; and a model's flags field put in its place in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/inflate.h"
#include "format/reader.h"
#include "format/zip_rewrite.h"

// Gives `each` the data of the member `c` of the archive that `read`
// reads, inflated with `stream` where it is deflated, a piece at a time
// from its start (`at`), in `piece`: until its end, or until `each` says
// it has had enough. False, with why, when it cannot be read, is corrupt,
// or is another size than the directory says.
bool read_zip_data(const byte_reader &read, const zip_change &c, inflation *stream,
    const std::function<bool(unsigned char *bytes, std::size_t size, uint64_t at)> &each,
    std::vector<unsigned char> *piece, std::string *why);

// Puts the 32-bit word `value` of a model's byte `offset` where it falls
// in `bytes`, the `size` bytes of the model from its byte `at`; and its
// flags field `flags` likewise.
void put_word(unsigned char *bytes, std::size_t size, uint64_t at, uint64_t offset, uint32_t value);
void put_flags_field(unsigned char *bytes, std::size_t size, uint64_t at, uint32_t flags);
