/*
 * Reads a PAK archive in two steps: read_pak_header finds and checks the place of the directory,
 * then read_pak_directory turns the directory's bytes into members. Both stop at the first fault
 * and describe it in `error`. The names are views into those bytes, which must outlive the
 * members.
 */
#include "format/pak.h"

#include <cstring>

#include "format/byte_order.h"

static constexpr std::size_t NAME_SIZE = 56;

bool looks_like_pak(const unsigned char *bytes, std::size_t size)
{
	return size >= 4 && memcmp(bytes, "PACK", 4) == 0;
}

// True when `length` bytes from `offset` lie inside a file of `file_size`.
static bool inside(uint32_t offset, uint32_t length, long long file_size)
{
	// Added in 64 bits: in 32, an offset of 0xFFFFFFFF and a length of 1 would wrap to 0 and pass.
	return static_cast<long long>(offset) + static_cast<long long>(length) <= file_size;
}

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
	// Refused though nothing in it is malformed, so a caller that gets true has at least one entry
	// to read.
	if (*directory_length == 0) {
		*error = "empty PAK archive";
		return false;
	}
	return true;
}

bool read_pak_directory(const unsigned char *directory, std::size_t size, long long file_size,
    std::vector<pak_member> *members, std::string *error, std::size_t first)
{
	members->clear();
	// Bytes short of a whole entry at the end are left alone: 130 bytes give two entries.
	for (std::size_t at = 0; at + PAK_ENTRY_SIZE <= size; at += PAK_ENTRY_SIZE) {
		const unsigned char *entry = directory + at;
		// The search stops at the name's 56 bytes, so that a zero byte in the offset cannot pass
		// for its end.
		const void *end = memchr(entry, '\0', NAME_SIZE);
		// The entry's number is written only for its error.
		const auto number = [&] { return std::to_string(first + at / PAK_ENTRY_SIZE); };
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
