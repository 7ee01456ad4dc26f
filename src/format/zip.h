// A zip archive (PK3, PK4, KPF, ZIP), as FTE, DarkPlaces and
// QuakeSpasm-Spiked load their game files from: members, each a local
// header and its data, then the central directory, one entry a member,
// then its end record. All little-endian; every count, offset and size is
// checked against the file in 64 bits.
//
// The end record: "PK\5\6", the disk numbers, the entries on this disk and
// in all, the size and offset of the central directory, and a comment of
// up to 65535 bytes that ends the file. Where a count or an offset does not
// fit its field (0xFFFF, 0xFFFFFFFF), a zip64 end record holds it, which a
// locator of 20 bytes just before the end record points to.
//
// An entry of the central directory ("PK\1\2", 46 bytes and its name,
// extra field and comment) gives a member's flags, method, sizes, name and
// the offset of its local header ("PK\3\4", 30 bytes and its name and
// extra field), after which its data starts. A zip64 extra field (id 1)
// holds the sizes and the offset that do not fit their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/reader.h"

// The records, by their signatures and the offsets of their fields from
// their starts; each 16-bit or 32-bit, the zip64 end record's 64-bit.
inline constexpr uint32_t ZIP_LOCAL_SIGNATURE = 0x04034b50, ZIP_ENTRY_SIGNATURE = 0x02014b50,
			  ZIP_END_SIGNATURE = 0x06054b50, ZIP64_END_SIGNATURE = 0x06064b50,
			  ZIP64_LOCATOR_SIGNATURE = 0x07064b50,
			  ZIP_DESCRIPTOR_SIGNATURE = 0x08074b50;
// A local header: ZIP_LOCAL_HEAD bytes, then its name and extra field.
inline constexpr std::size_t ZIP_LOCAL_FLAGS_AT = 6, ZIP_LOCAL_METHOD_AT = 8, ZIP_LOCAL_CRC_AT = 14,
			     ZIP_LOCAL_COMPRESSED_AT = 18, ZIP_LOCAL_UNCOMPRESSED_AT = 22,
			     ZIP_LOCAL_NAME_LENGTH_AT = 26, ZIP_LOCAL_EXTRA_LENGTH_AT = 28;
// An entry of the central directory: ZIP_ENTRY_HEAD bytes, then its name,
// extra field and comment.
inline constexpr std::size_t ZIP_ENTRY_FLAGS_AT = 8, ZIP_ENTRY_METHOD_AT = 10,
			     ZIP_ENTRY_CRC_AT = 16, ZIP_ENTRY_COMPRESSED_AT = 20,
			     ZIP_ENTRY_UNCOMPRESSED_AT = 24, ZIP_ENTRY_NAME_LENGTH_AT = 28,
			     ZIP_ENTRY_EXTRA_LENGTH_AT = 30, ZIP_ENTRY_COMMENT_LENGTH_AT = 32,
			     ZIP_ENTRY_DISK_AT = 34, ZIP_ENTRY_LOCAL_OFFSET_AT = 42;
// The end record: ZIP_END_SIZE bytes, then its comment.
inline constexpr std::size_t ZIP_END_SIZE = 22, ZIP_END_DISK_AT = 4, ZIP_END_DIRECTORY_DISK_AT = 6,
			     ZIP_END_DISK_ENTRIES_AT = 8, ZIP_END_ENTRIES_AT = 10,
			     ZIP_END_DIRECTORY_SIZE_AT = 12, ZIP_END_DIRECTORY_OFFSET_AT = 16,
			     ZIP_END_COMMENT_LENGTH_AT = 20;
// The zip64 end record (its size counted from after its first 12 bytes),
// and the locator that points to it.
inline constexpr std::size_t ZIP64_END_SIZE = 56, ZIP64_END_RECORD_SIZE_AT = 4,
			     ZIP64_END_MADE_BY_AT = 12, ZIP64_END_NEEDED_AT = 14,
			     ZIP64_END_DISK_AT = 16, ZIP64_END_DIRECTORY_DISK_AT = 20,
			     ZIP64_END_DISK_ENTRIES_AT = 24, ZIP64_END_ENTRIES_AT = 32,
			     ZIP64_END_DIRECTORY_SIZE_AT = 40, ZIP64_END_DIRECTORY_OFFSET_AT = 48;
inline constexpr std::size_t ZIP64_LOCATOR_SIZE = 20, ZIP64_LOCATOR_END_AT = 8,
			     ZIP64_LOCATOR_DISKS_AT = 16;

// Where the central directory is, as the end record says, and where the
// end record is, with the zip64 end record and its locator before it where
// the archive has them (`zip64`).
struct zip_directory {
	uint64_t offset, size, entries;
	uint64_t end_at = 0;
	bool zip64 = false;
	uint64_t end64_at = 0, end64_size = 0, locator_at = 0;
};

// What the last bytes of a file say of it.
enum class zip_end { NONE, FOUND, BROKEN };

// The most a search for the end record reads: the record and the longest
// comment.
inline constexpr std::size_t ZIP_END_SEARCH = ZIP_END_SIZE + 65535;

// Finds the end record of a file of `file_size` bytes, from its last
// `tail_size` bytes in `tail` (ZIP_END_SEARCH of them, or the whole file),
// as zip readers find it: the last record whose comment ends exactly where
// the file does. FOUND, with where the directory is; NONE where there is
// no such record; BROKEN, with why in `error`, where the record is there
// and what it says cannot be (its zip64 records, read with `read`, are
// outside the file, or its counts disagree).
zip_end find_zip_directory(const unsigned char *tail, std::size_t tail_size, long long file_size,
    const byte_reader &read, zip_directory *directory, std::string *error);

// A member as its entry in the central directory gives it; the name lies
// in the bytes the entry was read from.
struct zip_member {
	std::string_view name;
	uint16_t flags, method;
	uint32_t crc;
	uint64_t compressed, uncompressed, local_offset;
};

// The size of the entry at the start of `bytes` (`size` of them), or 0
// when they do not hold all of it yet (and it may be longer than they
// could: up to ZIP_ENTRY_MOST). -1 with why in `error` when it is no entry.
inline constexpr std::size_t ZIP_ENTRY_HEAD = 46;
inline constexpr std::size_t ZIP_ENTRY_MOST = ZIP_ENTRY_HEAD + 3 * 65535;
long long zip_entry_size(const unsigned char *bytes, std::size_t size, std::string *error);

// Reads the entry at the start of `bytes`, whose size zip_entry_size gave,
// and checks it against the archive's `file_size`. False, with why in
// `error`, for a name of length 0, a zip64 field cut short, or a member
// whose data would run past the end of the file.
bool read_zip_entry(const unsigned char *bytes, std::size_t size, long long file_size,
    zip_member *member, std::string *error);

// Gives `visit` every entry of the central directory `directory` of the
// archive of `size` bytes that `read` reads, with the entry's bytes: the
// whole directory in one read where it is no longer than
// ZIP_DIRECTORY_AT_ONCE, a block at a time otherwise. First checks that
// the entries fill the directory and are as many as the end record says,
// so that an archive whose counts disagree gives its error and no entry.
// `visit` may stop the walk by giving false. False, with what is wrong in
// `error` (empty when `visit` stopped it).
inline constexpr std::size_t ZIP_DIRECTORY_AT_ONCE = 2 << 20;
bool for_each_zip_entry(const byte_reader &read, const zip_directory &directory, long long size,
    const std::function<bool(const zip_member &member, const unsigned char *entry,
	std::size_t entry_size)> &visit,
    std::string *error);

// Why the data of `member` cannot be read, as a message says it ("is
// encrypted"), or an empty text when it can: it is stored or deflated.
std::string zip_member_problem(const zip_member &member);

// The size of a local header, 30 bytes and its name and extra field, and
// the most it can be: a name and an extra field of 65535 bytes each.
inline constexpr std::size_t ZIP_LOCAL_HEAD = 30;
inline constexpr std::size_t ZIP_LOCAL_MOST = ZIP_LOCAL_HEAD + 2 * 65535;

// True when `bytes` (`size` of them, from the start of a file) start as a
// zip archive's first member does, which a broken zip that lacks its end
// record still has.
bool starts_as_zip(const unsigned char *bytes, std::size_t size);

// Checks the local header at the start of `bytes` (ZIP_LOCAL_HEAD of them
// and its name, `size` in all) against the member's entry, and gives how
// long it is, which its data follows. False, with why in `error`, when it
// disagrees with the directory on its signature, method, name or sizes
// (which it may leave 0, for a data descriptor, or 0xFFFFFFFF, for zip64).
bool check_zip_local_header(const unsigned char *bytes, std::size_t size, const zip_member &member,
    uint64_t *header_size, std::string *error);

// The name length and extra field length a local header gives, from its
// first ZIP_LOCAL_HEAD bytes, so that its name can be read.
std::size_t zip_local_header_size(const unsigned char *bytes);

// Where a member's local header ends and its data starts, and how many
// bytes of its data came with the header.
struct zip_local {
	std::size_t header_size;
	uint64_t data_offset;
	std::size_t data_held;
};

// Reads the local header of `member` of the archive of `size` bytes that
// `read` reads, with up to `data_wanted` bytes of its data after it, into
// `bytes`: one read, which takes the name and an extra field as long as
// most have, and one more for a longer header. Checks it against the
// directory (check_zip_local_header), and the data against the end of the
// archive. False, with why in `error`: the system's words for a read that
// failed, "its local header is cut short", that it disagrees with the
// directory, or that its data runs past the end of the archive.
bool read_zip_local_header(const byte_reader &read, long long size, const zip_member &member,
    std::size_t data_wanted, std::vector<unsigned char> *bytes, zip_local *local,
    std::string *error);

// The methods the members' data is kept by.
inline constexpr uint16_t ZIP_STORED = 0, ZIP_DEFLATED = 8;

// How much larger than its deflated stream a member can be: deflate's own
// limit, a little over 1032 to 1. A member that claims more is only as
// large as this for what is read of it.
inline constexpr uint64_t ZIP_MOST_INFLATION = 1033;
// The flags of an encrypted member, of the deflate level (bits 1 and 2:
// ZIP_MAXIMUM is "maximum", -9), and of a member whose CRC-32 and sizes
// follow its data in a data descriptor.
inline constexpr uint16_t ZIP_ENCRYPTED = 1, ZIP_LEVEL_BITS = 6, ZIP_MAXIMUM = 2,
			  ZIP_DESCRIPTOR = 8;

// The fields a zip64 extra field (id 1) can hold, in its order: those
// whose fixed field is 0xFFFFFFFF (0xFFFF for the disk), each 8 bytes (the
// disk 4).
inline constexpr uint16_t ZIP64_FIELD = 1;
