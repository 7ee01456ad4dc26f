// A PAK archive, Quake's container of game files: the identifier "PACK",
// then the offset and the length of its directory (little-endian 32-bit).
// The directory holds one 64-byte entry a member: a name of 56 bytes ending
// in NUL, then the member's offset and length in the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/mdl_header.h"
#include "format/reader.h"

inline constexpr std::size_t PAK_HEADER_SIZE = 12;
inline constexpr std::size_t PAK_ENTRY_SIZE = 64;

// The longest directory read: far more entries than any game reads.
inline constexpr uint32_t PAK_DIRECTORY_LIMIT = 64u << 20;

// A member as its entry gives it; the name lies in the bytes of the
// directory it was read from.
struct pak_member {
	std::string_view name;
	uint32_t offset, length;
};

// True when `bytes` (`size` of them, from the start of a file) start as a
// PAK archive does.
bool looks_like_pak(const unsigned char *bytes, std::size_t size);

// The place of the directory, from the archive's first `size` bytes,
// checked against the archive's `file_size`. False, with what is wrong in
// `error`, when the directory lies outside the file or its length is no
// whole number of entries.
bool read_pak_header(const unsigned char *bytes, std::size_t size, long long file_size,
    uint32_t *directory_offset, uint32_t *directory_length, std::string *error);

// The members that `size` bytes of a directory list, each checked against
// the archive's `file_size`; the first of them is the directory's entry
// number `first` (counted from 1), so that a long directory can be read a
// block at a time. False, with what is wrong in `error`, for a name
// without its NUL or a member outside the file.
bool read_pak_directory(const unsigned char *directory, std::size_t size, long long file_size,
    std::vector<pak_member> *members, std::string *error, std::size_t first = 1);

// Where a PAK's directory is, and how large the archive is.
struct pak_layout {
	uint32_t offset, length;
	long long size;
};

// Reads the directory of the PAK archive of `size` bytes that `read`
// reads, whose first `start_size` bytes are `start`, a block at a time,
// and gives `check` every member, then `visit` every member: a bad
// directory gives its error and no member to `visit`, in the memory of one
// block whatever length the archive claims for it. A directory of one
// block is read once; a longer one again, and checked again, since the
// archive may have changed. `visit` may stop the walk by giving false.
// False, with what is wrong in `error` (the system's words for a read that
// failed); true once every member has been visited, or `visit` stopped.
bool for_each_pak_member(const byte_reader &read, long long size, const unsigned char *start,
    std::size_t start_size, const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error);

// Where the members of an archive lie, by their starts, with the two
// greatest ends of those up to each: enough to tell whether bytes of one
// member lie inside another. Each member's range is added, then they are
// sorted once.
struct pak_ranges {
	struct range {
		uint64_t start, end;
	};
	std::vector<range> ranges;
	std::vector<uint64_t> greatest, second;  // of ranges[0..i]
};
void add_pak_range(pak_ranges *ranges, const pak_member &member);
void sort_pak_ranges(pak_ranges *ranges);

// Why the flags field of `member` may not be written where it lies, or
// nullptr where it may: the member is too short to be a model, the four
// bytes lie outside it, or inside the archive's directory (at
// `directory_offset`, `directory_length` bytes) or another member, as the
// sorted `ranges` of every member say. `field` is where the four bytes
// lie in the member: a Quake model's flags field by default, a studio
// model's words elsewhere; each lies 64 bytes or more into its member, and
// so past the archive's header.
const char *pak_field_refusal(const pak_member &member, uint32_t directory_offset,
    uint32_t directory_length, const pak_ranges &ranges, long long field = FLAG_OFFSET);
