/*
 * Reads a PAK archive's directory and judges whether four bytes of a member may be written in
 * place. for_each_pak_member drives the reading: the header gives the directory's place, each
 * block read becomes pak_member entries, and these go to the caller's two callbacks. For the
 * writing test, a caller adds the members with add_pak_range, calls sort_pak_ranges, then asks
 * pak_field_refusal. Offsets and lengths are 32-bit numbers from the archive, so their sums are
 * taken in 64 bits.
 */
#include "format/pak.h"

#include <algorithm>
#include <cstring>

#include "base/system_message.h"
#include "format/byte_order.h"
#include "format/mdl_header.h"

static constexpr std::size_t NAME_SIZE = 56;

// A PAK directory is read this much at a time: 1024 entries.
static constexpr std::size_t DIRECTORY_BLOCK = 1024 * PAK_ENTRY_SIZE;

bool looks_like_pak(const unsigned char *bytes, std::size_t size)
{
	return size >= 4 && memcmp(bytes, "PACK", 4) == 0;
}

// True when `length` bytes from `offset` lie inside a file of `file_size`.
static bool inside(uint32_t offset, uint32_t length, long long file_size)
{
	// In 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
	return static_cast<long long>(offset) + static_cast<long long>(length) <= file_size;
}

// The identifier is not tested here; looks_like_pak does that. The two outputs are written before
// the checks, so they hold unchecked values after a failure.
bool read_pak_header(const unsigned char *bytes, std::size_t size, long long file_size,
    uint32_t *directory_offset, uint32_t *directory_length, std::string *error)
{
	if (size < PAK_HEADER_SIZE) {
		*error = "too short to be a PAK archive";
		return false;
	}
	*directory_offset = little_endian_32(bytes + 4);
	*directory_length = little_endian_32(bytes + 8);
	if (*directory_length % PAK_ENTRY_SIZE != 0) {
		*error = "bad PAK directory: its length, " + std::to_string(*directory_length) +
		    ", is not a whole number of 64-byte entries";
		return false;
	}
	if (*directory_offset < PAK_HEADER_SIZE) {
		*error = "bad PAK directory: it starts inside the archive's header";
		return false;
	}
	if (!inside(*directory_offset, *directory_length, file_size)) {
		*error = "bad PAK directory: it lies outside the archive";
		return false;
	}
	if (*directory_length > PAK_DIRECTORY_LIMIT) {
		*error = "bad PAK directory: it is too long";
		return false;
	}
	if (*directory_length == 0) {
		*error = "empty PAK archive";
		return false;
	}
	return true;
}

bool read_pak_directory(const unsigned char *directory, std::size_t size, long long file_size,
    std::vector<pak_member> *members, std::string *error, std::size_t first)
{
	// The names put here point into `directory`, so the members are good only until that buffer is
	// freed or overwritten.
	members->clear();
	for (std::size_t at = 0; at + PAK_ENTRY_SIZE <= size; at += PAK_ENTRY_SIZE) {
		const unsigned char *entry = directory + at;
		const void *end = memchr(entry, '\0', NAME_SIZE);
		// The entry's number is written only for its error.
		const auto number = [&] { return std::to_string(first + at / PAK_ENTRY_SIZE); };
		// With `first` 1025 and `at` 128, the number is 1025 + 2 = 1027.
		if (end == nullptr) {
			*error = "bad PAK directory: the name of entry " + number() + " has no end";
			return false;
		}
		const pak_member member = {
			std::string_view(reinterpret_cast<const char *>(entry),
			    static_cast<std::size_t>(
				static_cast<const unsigned char *>(end) - entry)),
			little_endian_32(entry + NAME_SIZE), little_endian_32(entry + NAME_SIZE + 4)
		};
		if (!inside(member.offset, member.length, file_size)) {
			*error = "bad PAK directory: entry " + number() +
			    " lies outside the archive";
			return false;
		}
		members->push_back(member);
	}
	return true;
}

void add_pak_range(pak_ranges *ranges, const pak_member &member)
{
	ranges->ranges.push_back({ member.offset, uint64_t{ member.offset } + member.length });
}

void sort_pak_ranges(pak_ranges *ranges)
{
	std::sort(ranges->ranges.begin(), ranges->ranges.end(),
	    [](const pak_ranges::range &a, const pak_ranges::range &b) {
		    return a.start < b.start;
	    });
	// Ranges 0-100, 10-20 and 30-40 give greatest 100, 100, 100 and second 0, 20, 40. Both lists
	// are appended to, one element a range, so this must run once, after the last add_pak_range.
	uint64_t first_end = 0, second_end = 0;
	for (const pak_ranges::range &r : ranges->ranges) {
		if (r.end > first_end) {
			second_end = first_end;
			first_end = r.end;
		} else if (r.end > second_end) {
			// An end equal to the greatest lands here too, so two entries for the same bytes count
			// as two members.
			second_end = r.end;
		}
		ranges->greatest.push_back(first_end);
		ranges->second.push_back(second_end);
	}
}

// True when the bytes from `at` to `end` fall inside two members or more:
// the member's own and another's.
static bool shared(const pak_ranges &ranges, uint64_t at, uint64_t end)
{
	// Ranges that start before `end` come first. If the second greatest end among them is past
	// `at`, two of them reach into the bytes. With the ranges 0-100, 10-20 and 30-40, bytes 32-36
	// are shared (40 > 32) and bytes 50-54 are not.
	const auto after = std::lower_bound(ranges.ranges.begin(), ranges.ranges.end(), end,
	    [](const pak_ranges::range &r, uint64_t value) { return r.start < value; });
	const std::size_t before = static_cast<std::size_t>(after - ranges.ranges.begin());
	return before > 0 && ranges.second[before - 1] > at;
}

const char *pak_field_refusal(const pak_member &member, uint32_t directory_offset,
    uint32_t directory_length, const pak_ranges &ranges, long long field)
{
	const uint64_t at = uint64_t{ member.offset } + static_cast<uint64_t>(field),
		       end = at + FLAGS_FIELD_SIZE;
	if (member.length < MDL_HEADER_SIZE)
		return "too short to be a model";
	if (end > uint64_t{ member.offset } + member.length)
		return "its flags field lies outside the member";
	// Both ranges are half open, so a field that ends just where the directory starts is allowed.
	if (at < uint64_t{ directory_offset } + directory_length && end > directory_offset)
		return "its flags field lies inside the archive's directory";
	if (shared(ranges, at, end))
		return "its flags field lies inside another member";
	return nullptr;
}

bool for_each_pak_member(const byte_reader &read, long long size, const unsigned char *start,
    std::size_t start_size, const std::function<void(const pak_member &)> &check,
    const std::function<bool(const pak_member &)> &visit, pak_layout *layout, std::string *error)
{
	layout->size = size;
	if (!read_pak_header(start, start_size, size, &layout->offset, &layout->length, error))
		return false;
	// Never empty, as read_pak_header has refused a length of 0; the loop below steps by this size
	// and would not advance otherwise.
	std::vector<unsigned char> block(std::min<std::size_t>(layout->length, DIRECTORY_BLOCK));
	std::vector<pak_member> members;
	const bool one_block = layout->length <= DIRECTORY_BLOCK;
	for (const bool visiting : { false, true }) {
		for (uint32_t at = 0; at < layout->length;
		     at += static_cast<uint32_t>(block.size())) {
			const std::size_t n = std::min<std::size_t>(block.size(),
			    layout->length - at);
			// On the second pass of a one-block directory, `members` and the bytes its names point
			// into are still those of the first pass. A longer directory overwrites the block, so
			// a callback must copy any name it keeps.
			if (!one_block || !visiting) {
				const long long got = read(block.data(), n, layout->offset + at);
				if (got != static_cast<long long>(n)) {
					*error = got < 0 ? system_message() :
							   "ends before its directory";
					return false;
				}
				// The second block starts at 65536, so its first entry is number 65536 / 64 + 1 =
				// 1025.
				if (!read_pak_directory(block.data(), n, size, &members, error,
					at / PAK_ENTRY_SIZE + 1))
					return false;
			}
			for (const pak_member &member : members) {
				if (!visiting && check)
					check(member);
				if (visiting && !visit(member))
					return true;
			}
		}
	}
	return true;
}
