// The data of a zip archive's member, read whole, as a change of it reads
// it: inflated where it is deflated, and checked against the sizes its
// entry gives; and the words a change writes put in their places in it.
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

// A 32-bit word a change writes in a model: where it lies, from the start
// of the model (or of the file that holds its textures); the value it has,
// and the value it gets.
struct word_write {
	long long offset;
	uint32_t old_value, value;
};

// Puts each word of `writes` where it falls in `bytes`, the `size` bytes
// of a model from its byte `at`.
void put_words(unsigned char *bytes, std::size_t size, uint64_t at,
    const std::vector<word_write> &writes);

// Gives `each` the data of the member `c` as a change makes it, a piece
// at a time: read as read_zip_data reads it, with `writes` put in. The
// CRC-32 of the data as it was goes into `old_crc`, and of the data as it
// becomes into `crc`. False, with why, where read_zip_data fails, or
// `each` does (its why then empty).
bool read_new_data(const byte_reader &read, const zip_change &c,
    const std::vector<word_write> &writes, inflation *stream,
    const std::function<bool(const unsigned char *bytes, std::size_t size)> &each,
    uint32_t *old_crc, uint32_t *crc, std::vector<unsigned char> *piece, std::string *why);
