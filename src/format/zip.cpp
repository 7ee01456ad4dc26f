/*
 * Finds a zip archive's central directory, walks its entries and checks each member's local header
 * against its entry. find_zip_directory works from the end of the file and turns to the zip64
 * records when a field is too small for its value; for_each_zip_entry then reads the directory it
 * found, cutting it into entries with zip_entry_size and decoding them with read_zip_entry. A
 * member from there goes to read_zip_local_header, which finds where its data starts. Offsets and
 * lengths come from the archive, so they are held against the file's bounds before use, and
 * failures leave their reason in `error`.
 */
#include "format/zip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/system_message.h"
#include "format/byte_order.h"

namespace {

// True when `length` bytes from `offset` lie inside a file of `file_size`.
bool inside(uint64_t offset, uint64_t length, long long file_size)
{
	const uint64_t size = static_cast<uint64_t>(file_size);
	// Subtracts rather than adds, as offset + length could wrap around 64 bits: an offset of 2^64
	// - 1 with a length of 2 would sum to 1 and seem to fit.
	return offset <= size && length <= size - offset;
}

// The zip64 end record, which the locator just before the end record
// (`record` bytes into the last `tail_size` of the file) points to: where
// the directory is.
zip_end read_zip64_end(std::size_t tail_size, std::size_t record, long long file_size,
    const byte_reader &read, zip_directory *directory, std::string *error)
{
	unsigned char locator[ZIP64_LOCATOR_SIZE], end[ZIP64_END_SIZE];
	const long long tail_start = file_size - static_cast<long long>(tail_size);
	// `record` counts from the start of the tail, so it is turned into a file offset first; the
	// locator ends exactly where the end record starts.
	const long long locator_at = tail_start + static_cast<long long>(record) -
	    static_cast<long long>(ZIP64_LOCATOR_SIZE);
	if (locator_at < 0 || read(locator, sizeof locator, locator_at) != ZIP64_LOCATOR_SIZE ||
	    little_endian_32(locator) != ZIP64_LOCATOR_SIGNATURE) {
		*error = "broken zip archive: its zip64 end record is missing";
		return zip_end::BROKEN;
	}
	const uint64_t end_at = little_endian_64(locator + ZIP64_LOCATOR_END_AT);
	// The record must end before the locator. Testing `end_at` first also makes its cast to a
	// signed offset sound, as it is then below the file's size.
	if (!inside(end_at, ZIP64_END_SIZE, locator_at) ||
	    read(end, sizeof end, static_cast<long long>(end_at)) != ZIP64_END_SIZE ||
	    little_endian_32(end) != ZIP64_END_SIGNATURE) {
		*error = "broken zip archive: its zip64 end record lies outside the archive";
		return zip_end::BROKEN;
	}
	// An archive split over several disks is refused: both disk numbers must be 0, and this disk's
	// entries must be all of them.
	if (little_endian_32(end + ZIP64_END_DISK_AT) != 0 ||
	    little_endian_32(end + ZIP64_END_DIRECTORY_DISK_AT) != 0 ||
	    little_endian_64(end + ZIP64_END_DISK_ENTRIES_AT) !=
		little_endian_64(end + ZIP64_END_ENTRIES_AT)) {
		*error = "broken zip archive: its counts disagree";
		return zip_end::BROKEN;
	}
	// `directory` is filled before the last checks, so it means nothing when BROKEN is given.
	directory->entries = little_endian_64(end + ZIP64_END_ENTRIES_AT);
	directory->size = little_endian_64(end + ZIP64_END_DIRECTORY_SIZE_AT);
	directory->offset = little_endian_64(end + ZIP64_END_DIRECTORY_OFFSET_AT);
	directory->zip64 = true;
	directory->end64_at = end_at;
	// The recorded size counts the bytes after its own field, hence the bytes up to there are
	// added. A size so large that the sum wraps comes out smaller than the fixed record, and the
	// check below refuses it.
	directory->end64_size = ZIP64_END_MADE_BY_AT +
	    little_endian_64(end + ZIP64_END_RECORD_SIZE_AT);
	directory->locator_at = static_cast<uint64_t>(locator_at);
	directory->end_at = static_cast<uint64_t>(locator_at) + ZIP64_LOCATOR_SIZE;
	if (directory->end64_size < ZIP64_END_SIZE ||
	    !inside(end_at, directory->end64_size, locator_at)) {
		*error = "broken zip archive: its zip64 end record lies outside the archive";
		return zip_end::BROKEN;
	}
	// The directory has to end by the start of the zip64 end record, not merely within the file.
	if (!inside(directory->offset, directory->size, static_cast<long long>(end_at))) {
		*error = "broken zip archive: its central directory lies outside the archive";
		return zip_end::BROKEN;
	}
	return zip_end::FOUND;
}

}  // namespace

// `tail` must be the last `tail_size` bytes of the file, as positions in it are turned into file
// offsets by counting back from the file's end.
zip_end find_zip_directory(const unsigned char *tail, std::size_t tail_size, long long file_size,
    const byte_reader &read, zip_directory *directory, std::string *error)
{
	if (tail_size < ZIP_END_SIZE)
		return zip_end::NONE;
	// The last record whose comment ends where the file does.
	std::size_t record = tail_size - ZIP_END_SIZE + 1;
	// Goes backwards from the last place a record fits. With a tail of 100 bytes and a record of
	// 22, it starts at 78, where the comment must be empty; a record at 70 must have a comment of
	// 8. Matching the length passes over signature bytes that merely occur inside a comment.
	do {
		record--;
		if (little_endian_32(tail + record) == ZIP_END_SIGNATURE &&
		    record + ZIP_END_SIZE +
			    little_endian_16(tail + record + ZIP_END_COMMENT_LENGTH_AT) ==
			tail_size)
			break;
	} while (record > 0);
	const unsigned char *end = tail + record;
	// The loop also ends at position 0 without a match, so the test is made again to tell the two
	// apart.
	if (little_endian_32(end) != ZIP_END_SIGNATURE ||
	    record + ZIP_END_SIZE + little_endian_16(end + ZIP_END_COMMENT_LENGTH_AT) != tail_size)
		return zip_end::NONE;

	const uint16_t disk = little_endian_16(end + ZIP_END_DISK_AT),
		       directory_disk = little_endian_16(end + ZIP_END_DIRECTORY_DISK_AT);
	const uint16_t here = little_endian_16(end + ZIP_END_DISK_ENTRIES_AT),
		       all = little_endian_16(end + ZIP_END_ENTRIES_AT);
	const uint32_t size = little_endian_32(end + ZIP_END_DIRECTORY_SIZE_AT),
		       offset = little_endian_32(end + ZIP_END_DIRECTORY_OFFSET_AT);
	// A field of all ones says that the real value is in the zip64 record. This comes before the
	// checks below, which would take the markers for real counts and offsets.
	if (disk == 0xFFFF || directory_disk == 0xFFFF || here == 0xFFFF || all == 0xFFFF ||
	    size == 0xFFFFFFFF || offset == 0xFFFFFFFF)
		return read_zip64_end(tail_size, record, file_size, read, directory, error);
	if (disk != 0 || directory_disk != 0 || here != all) {
		*error = "broken zip archive: its counts disagree";
		return zip_end::BROKEN;
	}
	// In a file of 1000 bytes with a tail of 100 and the record at 78 in it, this is 1000 - 22 =
	// 978, which the directory may not pass.
	const long long end_at = file_size - static_cast<long long>(tail_size - record);
	if (!inside(offset, size, end_at)) {
		*error = "broken zip archive: its central directory lies outside the archive";
		return zip_end::BROKEN;
	}
	*directory = { offset, size, all };
	directory->end_at = static_cast<uint64_t>(end_at);
	return zip_end::FOUND;
}

// Gives 0 when `size` bytes are too few to hold the entry, so that the caller can read more and
// ask again, and -1 with `error` set when the bytes are no entry at all.
long long zip_entry_size(const unsigned char *bytes, std::size_t size, std::string *error)
{
	if (size < ZIP_ENTRY_HEAD)
		return 0;
	if (little_endian_32(bytes) != ZIP_ENTRY_SIGNATURE) {
		*error =
		    "broken zip archive: its central directory holds no entry where one should be";
		return -1;
	}
	const std::size_t length = ZIP_ENTRY_HEAD +
	    little_endian_16(bytes + ZIP_ENTRY_NAME_LENGTH_AT) +
	    little_endian_16(bytes + ZIP_ENTRY_EXTRA_LENGTH_AT) +
	    little_endian_16(bytes + ZIP_ENTRY_COMMENT_LENGTH_AT);
	return length <= size ? static_cast<long long>(length) : 0;
}

// Needs at least ZIP_ENTRY_HEAD bytes, with the signature already checked, as zip_entry_size does.
// The name it gives is a view into `bytes`, good only as long as that buffer is left as it is.
bool read_zip_entry(const unsigned char *bytes, std::size_t size, long long file_size,
    zip_member *member, std::string *error)
{
	const std::size_t name_length = little_endian_16(bytes + ZIP_ENTRY_NAME_LENGTH_AT);
	const std::size_t extra_length = little_endian_16(bytes + ZIP_ENTRY_EXTRA_LENGTH_AT);
	if (name_length == 0) {
		*error = "broken zip archive: an entry has a name of length 0";
		return false;
	}
	if (ZIP_ENTRY_HEAD + name_length + extra_length > size) {
		*error = "broken zip archive: an entry is longer than the directory";
		return false;
	}
	member->name = std::string_view(reinterpret_cast<const char *>(bytes + ZIP_ENTRY_HEAD),
	    name_length);
	member->flags = little_endian_16(bytes + ZIP_ENTRY_FLAGS_AT);
	member->method = little_endian_16(bytes + ZIP_ENTRY_METHOD_AT);
	member->crc = little_endian_32(bytes + ZIP_ENTRY_CRC_AT);
	member->compressed = little_endian_32(bytes + ZIP_ENTRY_COMPRESSED_AT);
	member->uncompressed = little_endian_32(bytes + ZIP_ENTRY_UNCOMPRESSED_AT);
	member->local_offset = little_endian_32(bytes + ZIP_ENTRY_LOCAL_OFFSET_AT);
	// The zip64 field holds, in this order, those that do not fit.
	uint64_t *const wide[] = { &member->uncompressed, &member->compressed,
		&member->local_offset };
	// Walks the extra fields, each an id and a length of 16 bits and then its data. Fewer than 4
	// bytes left over at the end are ignored.
	for (const unsigned char *extra = bytes + ZIP_ENTRY_HEAD + name_length,
				 *extra_end = extra + extra_length;
	     extra + 4 <= extra_end;) {
		const uint16_t id = little_endian_16(extra), length = little_endian_16(extra + 2);
		const unsigned char *field = extra + 4;
		if (field + length > extra_end) {
			*error = "broken zip archive: an entry's extra field runs past it";
			return false;
		}
		if (id == ZIP64_FIELD) {
			const unsigned char *at = field;
			// Only the values marked with 0xFFFFFFFF take 8 bytes from the field, so positions
			// shift: if `compressed` alone is marked, its value comes first.
			for (uint64_t *value : wide) {
				if (*value != 0xFFFFFFFF)
					continue;
				if (at + 8 > field + length) {
					*error =
					    "broken zip archive: an entry's zip64 field is cut short";
					return false;
				}
				*value = little_endian_64(at);
				at += 8;
			}
		}
		extra = field + length;
	}
	// The first test must pass before the second adds to the offset, which then cannot wrap. The
	// local name and extra field are not counted yet, as their lengths are known only from the
	// local header.
	if (!inside(member->local_offset, ZIP_LOCAL_HEAD, file_size) ||
	    !inside(member->local_offset + ZIP_LOCAL_HEAD, member->compressed, file_size)) {
		*error = "broken zip archive: a member runs past the end of the archive";
		return false;
	}
	return true;
}

bool starts_as_zip(const unsigned char *bytes, std::size_t size)
{
	// An archive with no members starts with its end record instead, and so gives false here.
	return size >= 4 && little_endian_32(bytes) == ZIP_LOCAL_SIGNATURE;
}

// Reads the two lengths from the fixed part, so ZIP_LOCAL_HEAD bytes must be there. The local
// extra field may differ in length from the directory's, so the directory cannot give this size.
std::size_t zip_local_header_size(const unsigned char *bytes)
{
	return ZIP_LOCAL_HEAD + little_endian_16(bytes + ZIP_LOCAL_NAME_LENGTH_AT) +
	    little_endian_16(bytes + ZIP_LOCAL_EXTRA_LENGTH_AT);
}

bool read_zip_local_header(const byte_reader &read, long long size, const zip_member &member,
    std::size_t data_wanted, std::vector<unsigned char> *bytes, zip_local *local,
    std::string *error)
{
	// The extra field most local headers have at the most (Info-ZIP's
	// times and owner).
	static constexpr std::size_t USUAL_EXTRA = 32;
	// Relies on the offset lying within `size`, as read_zip_entry made sure; otherwise this would
	// wrap.
	const uint64_t left = static_cast<uint64_t>(size) - member.local_offset;
	// Only ever grows the buffer, so one passed in again for the next member is not allocated
	// anew.
	if (bytes->size() < ZIP_LOCAL_MOST + data_wanted)
		bytes->resize(ZIP_LOCAL_MOST + data_wanted);
	const auto read_local = [&](std::size_t want) {
		const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(want, left));
		return read(bytes->data(), n, static_cast<long long>(member.local_offset));
	};
	// One read is meant to bring header and data together. With a name of 10 bytes and no data
	// wanted it asks for 30 + 10 + 32 = 72; a header of 140 bytes then needs the second read,
	// which starts over from the same offset.
	long long got = read_local(ZIP_LOCAL_HEAD + member.name.size() + USUAL_EXTRA + data_wanted);
	std::size_t header_size = 0;
	if (got >= static_cast<long long>(ZIP_LOCAL_HEAD)) {
		header_size = zip_local_header_size(bytes->data());
		if (static_cast<std::size_t>(got) < header_size)
			got = read_local(header_size + data_wanted);
	}
	if (got < 0) {
		*error = system_message();
		return false;
	}
	uint64_t checked;
	// `header_size` is still 0 when not even the fixed part came, hence the separate test for
	// that.
	if (got < static_cast<long long>(ZIP_LOCAL_HEAD) ||
	    static_cast<std::size_t>(got) < header_size) {
		*error = "its local header is cut short";
		return false;
	}
	if (!check_zip_local_header(bytes->data(), header_size, member, &checked, error))
		return false;
	local->header_size = header_size;
	local->data_offset = member.local_offset + header_size;
	// Checked again now that the true start of the data is known: a long local extra field can
	// push it further than the directory's entry let one see.
	if (local->data_offset > static_cast<uint64_t>(size) ||
	    member.compressed > static_cast<uint64_t>(size) - local->data_offset) {
		*error = "its data runs past the end of the archive";
		return false;
	}
	// May be less than `data_wanted`, as a header longer than expected takes room from the data,
	// or more, but it stops at the member's own end so that the next member's bytes are not
	// counted.
	local->data_held = static_cast<std::size_t>(
	    std::min<uint64_t>(static_cast<uint64_t>(got) - header_size, member.compressed));
	return true;
}

// `bytes` must hold at least ZIP_LOCAL_HEAD bytes, as the name's length is read before `size` is
// looked at.
bool check_zip_local_header(const unsigned char *bytes, std::size_t size, const zip_member &member,
    uint64_t *header_size, std::string *error)
{
	const std::size_t name_length = little_endian_16(bytes + ZIP_LOCAL_NAME_LENGTH_AT);
	// A local size of 0 is let through because a writer that streams puts the sizes after the
	// data, and 0xFFFFFFFF because the real one is then in the zip64 field.
	const auto agrees = [](uint32_t local, uint64_t central) {
		return local == 0 || local == 0xFFFFFFFF || local == central;
	};
	const bool same = size >= ZIP_LOCAL_HEAD + name_length &&
	    little_endian_32(bytes) == ZIP_LOCAL_SIGNATURE &&
	    little_endian_16(bytes + ZIP_LOCAL_METHOD_AT) == member.method &&
	    name_length == member.name.size() &&
	    memcmp(bytes + ZIP_LOCAL_HEAD, member.name.data(), name_length) == 0 &&
	    agrees(little_endian_32(bytes + ZIP_LOCAL_COMPRESSED_AT), member.compressed) &&
	    agrees(little_endian_32(bytes + ZIP_LOCAL_UNCOMPRESSED_AT), member.uncompressed);
	if (!same) {
		*error = "its local header disagrees with the directory";
		return false;
	}
	*header_size = zip_local_header_size(bytes);
	return true;
}

// `visit` gets a name and an entry that point into the block, which later reads overwrite, so it
// must copy what it keeps. When it stops the walk the result is false with `error` empty, which
// tells a stop from a failure.
bool for_each_zip_entry(const byte_reader &read, const zip_directory &directory, long long size,
    const std::function<bool(const zip_member &member, const unsigned char *entry,
	std::size_t entry_size)> &visit,
    std::string *error)
{
	// A block of the directory, and room for an entry that starts near its
	// end; or the whole directory.
	static constexpr std::size_t BLOCK = 64 * 1024;
	const bool at_once = directory.size <= ZIP_DIRECTORY_AT_ONCE;
	std::vector<unsigned char> block(
	    at_once ? static_cast<std::size_t>(directory.size) : BLOCK + ZIP_ENTRY_MOST);
	error->clear();
	// Goes through the directory twice, first checking every entry and the count, then visiting,
	// so that no member is visited when a later entry is broken.
	for (bool checking : { true, false }) {
		// A directory held whole is still in the block on the second pass, so it starts as already
		// read; a larger one is read from the file again.
		uint64_t read_to = at_once && !checking ? directory.size : 0, count = 0;
		std::size_t held = at_once && !checking ? block.size() : 0, at = 0;
		while (true) {
			long long length = zip_entry_size(block.data() + at, held - at, error);
			if (length < 0)
				return false;
			// No whole entry is left in the block but the directory goes on: moves the remainder
			// to the front and fills up behind it.
			if (length == 0 && read_to < directory.size) {
				// Keeps the start of an entry, and reads on after it.
				std::copy(block.begin() + static_cast<long>(at),
				    block.begin() + static_cast<long>(held), block.begin());
				held -= at;
				at = 0;
				const std::size_t n = static_cast<std::size_t>(
				    std::min<uint64_t>(block.size() - held,
					directory.size - read_to));
				const long long got = read(block.data() + held, n,
				    static_cast<long long>(directory.offset + read_to));
				if (got != static_cast<long long>(n)) {
					*error = got < 0 ? system_message() :
							   "ends before its central directory";
					return false;
				}
				held += n;
				read_to += n;
				continue;
			}
			// All of the directory has been read, so bytes left over here can never become an
			// entry.
			if (length == 0 && at < held) {
				*error =
				    "broken zip archive: an entry runs past the end of its "
				    "central directory";
				return false;
			}
			if (length == 0)
				break;
			zip_member member;
			if (!read_zip_entry(block.data() + at, static_cast<std::size_t>(length),
				size, &member, error))
				return false;
			if (!checking &&
			    !visit(member, block.data() + at, static_cast<std::size_t>(length)))
				return false;
			at += static_cast<std::size_t>(length);
			count++;
		}
		// An end record that says 3 entries over a directory holding 2 fails here, before the
		// first visit.
		if (checking && (count != directory.entries || at != held)) {
			*error =
			    "broken zip archive: its counts disagree with its central directory";
			return false;
		}
	}
	return true;
}

// An empty result means that the member can be read; otherwise the text is a phrase to follow the
// member's name.
std::string zip_member_problem(const zip_member &member)
{
	if (member.flags & ZIP_ENCRYPTED)
		return "is encrypted";
	if (member.method != ZIP_STORED && member.method != ZIP_DEFLATED)
		return "is compressed by method " + std::to_string(member.method) +
		    ", which tevrin-flags does not read (it reads stored and deflated members)";
	return "";
}
