#include "flags/archives.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "base/files.h"
#include "base/platform.h"
#include "flags/folder.h"
#include "format/byte_order.h"
#include "format/inflate.h"
#include "format/pak.h"
#include "format/zip.h"

namespace {

// A PAK directory is read this much at a time: 1024 entries.
constexpr std::size_t DIRECTORY_BLOCK = 1024 * PAK_ENTRY_SIZE;

// A zip's central directory is read this much at a time, and its entries,
// of up to ZIP_ENTRY_MOST bytes each, taken from the block as they come.
constexpr std::size_t CENTRAL_BLOCK = 64 * 1024;

// How much larger than its deflated stream a member can be: deflate's own
// limit, a little over 1032 to 1. A member that claims more is only as
// large as this for what is read of it.
constexpr uint64_t MOST_INFLATION = 1033;

// Reads `length` bytes of the archive `path` from `offset` into `block`.
// False after saying why it cannot: the system's message, or that the
// archive ends before them (`where`, "its directory").
bool read_exactly_at(report_run *run, const std::string &path, int fd, unsigned char *block,
    std::size_t length, long long offset, const char *where)
{
	const long long n = read_at(fd, block, length, offset);
	if (n == static_cast<long long>(length))
		return true;
	complain(&run->printer, path,
	    n < 0 ? system_message() : std::string("ends before ") + where);
	return false;
}

// Where a PAK's directory is, and how large the archive is.
struct pak_layout {
	uint32_t offset, length;
	long long size;
};

// Reads the directory of the PAK archive `path` a block at a time, and
// gives `check` every member, then `visit` every member: a bad directory
// gives its error and no member to `visit`, in the memory of one block
// whatever length the archive claims for it. False after saying what is
// wrong; true once every member has been visited, whatever `visit` said.
bool for_each_pak_member(report_run *run, const std::string &path, int fd, const file_start &start,
    const std::function<void(const pak_member &)> &check,
    const std::function<void(const pak_member &)> &visit, pak_layout *layout)
{
	std::string error;
	layout->size = file_size(fd);
	if (layout->size < 0) {
		complain(&run->printer, path, system_message());
		return false;
	}
	if (!read_pak_header(start.bytes, start.size, layout->size, &layout->offset,
		&layout->length, &error)) {
		complain(&run->printer, path, error);
		return false;
	}
	std::vector<unsigned char> block(std::min<std::size_t>(layout->length, DIRECTORY_BLOCK));
	std::vector<pak_member> members;
	const bool one_block = layout->length <= DIRECTORY_BLOCK;
	for (const auto *each : { &check, &visit }) {
		for (uint32_t at = 0; at < layout->length;
		     at += static_cast<uint32_t>(block.size())) {
			const std::size_t n = std::min<std::size_t>(block.size(),
			    layout->length - at);
			// A directory of one block is read once; a longer one again,
			// and checked again, since the archive may have changed.
			if (!one_block || each == &check) {
				if (!read_exactly_at(run, path, fd, block.data(), n,
					layout->offset + at, "its directory"))
					return false;
				if (!read_pak_directory(block.data(), n, layout->size, &members,
					&error, at / PAK_ENTRY_SIZE + 1)) {
					complain(&run->printer, path, error);
					return false;
				}
			}
			if (*each)
				for (const pak_member &member : members)
					(*each)(member);
		}
	}
	return true;
}

// Reads the first bytes of a PAK's member, its header. False after saying
// why it cannot.
bool read_member_start(report_run *run, const std::string &path, int fd, const pak_member &member,
    file_start *start)
{
	start->size = std::min<std::size_t>(member.length, sizeof start->bytes);
	const long long n = read_at(fd, start->bytes, start->size, member.offset);
	if (n == static_cast<long long>(start->size))
		return true;
	if (n < 0)
		complain(&run->printer, shown_name(path, &member.name), system_message());
	else
		complain(&run->printer, path, "ends inside member " + std::string(member.name));
	return false;
}

// Where the model of a PAK member lies: its range of the archive.
model_place place_of(const pak_member &member)
{
	model_place place;
	place.offset = member.offset;
	place.size = member.length;
	return place;
}

// Reports the model `member` of the PAK `path` open as `fd`: one
// positioned read of its header, and of its skins for --check, inside the
// member and no further.
bool report_pak_member(report_run *run, const std::string &path, int fd, const pak_member &member)
{
	file_start start;
	mdl_header header;
	if (!read_member_start(run, path, fd, member, &start) ||
	    !read_model(run, path, &member.name, start, &header))
		return false;
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, member.offset + offset);
	};
	return print_model(run, path, &member.name, header, place_of(member), read);
}

// The ranges of a PAK's entries, by their starts, with the two greatest
// ends of those up to each: enough to tell whether bytes fall inside an
// entry other than the one they are of.
struct entry_ranges {
	struct range {
		uint64_t start, end;
	};
	std::vector<range> ranges;
	std::vector<uint64_t> greatest, second;  // of ranges[0..i]

	void sort()
	{
		std::sort(ranges.begin(), ranges.end(),
		    [](const range &a, const range &b) { return a.start < b.start; });
		uint64_t first_end = 0, second_end = 0;
		for (const range &r : ranges) {
			if (r.end > first_end) {
				second_end = first_end;
				first_end = r.end;
			} else if (r.end > second_end) {
				second_end = r.end;
			}
			greatest.push_back(first_end);
			second.push_back(second_end);
		}
	}

	// True when the bytes from `at` to `end` fall inside two entries or
	// more: the member's own and another's.
	bool shared(uint64_t at, uint64_t end) const
	{
		const auto after = std::lower_bound(ranges.begin(), ranges.end(), end,
		    [](const range &r, uint64_t value) { return r.start < value; });
		const std::size_t before = static_cast<std::size_t>(after - ranges.begin());
		return before > 0 && second[before - 1] > at;
	}
};

// Why the flags field of `member` may not be written, or nullptr: it lies
// inside the archive's header, its directory or another member.
const char *field_refusal(const pak_member &member, const pak_layout &layout,
    const entry_ranges &entries)
{
	const uint64_t at = uint64_t{ member.offset } + FLAG_OFFSET, end = at + FLAGS_FIELD_SIZE;
	if (at < PAK_HEADER_SIZE)
		return "its flags field lies inside the archive's header";
	if (at < uint64_t{ layout.offset } + layout.length && end > layout.offset)
		return "its flags field lies inside the archive's directory";
	if (entries.shared(at, end))
		return "its flags field lies inside another member";
	return nullptr;
}

// Changes the flags of the PAK's `member` in place, when the value
// changes: one positioned write of its four bytes at the member's offset
// and 76, and its row. False after saying why it could not.
bool change_pak_member(report_run *run, const std::string &path, int fd, const pak_member &member,
    const pak_layout &layout, const entry_ranges &entries, const flags_change &change)
{
	const std::string shown = shown_name(path, &member.name);
	if (member.length < MDL_HEADER_SIZE) {
		complain(&run->printer, shown, "too short to be a model");
		return false;
	}
	if (const char *refusal = field_refusal(member, layout, entries)) {
		complain(&run->printer, shown, refusal);
		return false;
	}
	file_start start;
	mdl_header header;
	if (!read_member_start(run, path, fd, member, &start) ||
	    !read_model(run, path, &member.name, start, &header))
		return false;
	const uint32_t flags = apply_change(change, header.flags);
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, flags);
	const deferred_interrupts deferred = defer_interrupts();
	const bool changed = flags == header.flags ||
	    write_all_at(fd, field, sizeof field, member.offset + FLAG_OFFSET);
	bool good = changed;
	if (!changed) {
		complain(&run->printer, shown, "cannot write: " + system_message());
	} else {
		header.flags = flags;
		const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
			return read_at(fd, buffer, length, member.offset + offset);
		};
		good = print_model(run, path, &member.name, header, place_of(member), read);
	}
	allow_interrupts(deferred);
	return good;
}

// Gives `visit` every entry of the zip's central directory `directory`,
// read a block at a time. First checks that the entries fill the directory
// and are as many as the end record says: an archive whose counts disagree
// gives its error and no entry. False after saying what is wrong.
bool for_each_zip_entry(report_run *run, const std::string &path, int fd,
    const zip_directory &directory, long long size,
    const std::function<void(const zip_member &)> &visit)
{
	std::vector<unsigned char> block(CENTRAL_BLOCK + ZIP_ENTRY_MOST);
	std::string error;
	for (bool checking : { true, false }) {
		uint64_t read_to = 0, count = 0;
		std::size_t held = 0, at = 0;
		while (true) {
			long long length = zip_entry_size(block.data() + at, held - at, &error);
			if (length < 0) {
				complain(&run->printer, path, error);
				return false;
			}
			if (length == 0 && read_to < directory.size) {
				// Keeps the start of an entry, and reads on after it.
				std::copy(block.begin() + static_cast<long>(at),
				    block.begin() + static_cast<long>(held), block.begin());
				held -= at;
				at = 0;
				const std::size_t n = static_cast<std::size_t>(
				    std::min<uint64_t>(block.size() - held,
					directory.size - read_to));
				if (!read_exactly_at(run, path, fd, block.data() + held, n,
					static_cast<long long>(directory.offset + read_to),
					"its central directory"))
					return false;
				held += n;
				read_to += n;
				continue;
			}
			if (length == 0 && at < held) {
				complain(&run->printer, path,
				    "broken zip archive: an entry runs past the end of its central directory");
				return false;
			}
			if (length == 0)
				break;
			zip_member member;
			if (!read_zip_entry(block.data() + at, static_cast<std::size_t>(length),
				size, &member, &error)) {
				complain(&run->printer, path, error);
				return false;
			}
			if (!checking)
				visit(member);
			at += static_cast<std::size_t>(length);
			count++;
		}
		if (checking && (count != directory.entries || at != held)) {
			complain(&run->printer, path,
			    "broken zip archive: its counts disagree with its central directory");
			return false;
		}
	}
	return true;
}

// What the members of a zip share as they are reported one after another:
// a buffer for a local header and the first of its data, and a stream to
// inflate the data with.
struct zip_reading {
	std::vector<unsigned char> local;
	inflation_owner stream;
};

// The first of a member's data that comes with its local header in one
// read: more than a model's header takes, deflated.
constexpr std::size_t DATA_WITH_HEADER = 1024;

// Reports the model `member` of the zip `path` open as `fd`, of `size`
// bytes: its local header is checked, and only the first bytes of its data
// that the report needs are read, most often in the same read as the
// header: a stored member's by positioned reads, a deflated one's by
// inflating its stream as far as they go.
bool report_zip_member(report_run *run, const std::string &path, int fd, long long size,
    const zip_member &member, zip_reading *reading)
{
	const std::string_view *name = &member.name;
	if (member.flags & ZIP_ENCRYPTED) {
		complain(&run->printer, shown_name(path, name), "is encrypted");
		return false;
	}
	if (member.method != ZIP_STORED && member.method != ZIP_DEFLATED) {
		complain(&run->printer, shown_name(path, name),
		    "is compressed by method " + std::to_string(member.method) +
			", which tevrin-flags does not read (it reads stored and deflated members)");
		return false;
	}
	// The local header, its name, an extra field as long as most, and the
	// start of the data: one read, and one more for a longer header.
	unsigned char *local = reading->local.data();
	const uint64_t left = static_cast<uint64_t>(size) - member.local_offset;
	const auto read_local = [&](std::size_t want) {
		const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(want, left));
		return read_at(fd, local, n, static_cast<long long>(member.local_offset));
	};
	long long got = read_local(ZIP_LOCAL_HEAD + member.name.size() + 64 + DATA_WITH_HEADER);
	if (got < static_cast<long long>(ZIP_LOCAL_HEAD)) {
		if (got < 0)
			complain(&run->printer, shown_name(path, name), system_message());
		else
			complain(&run->printer, path,
			    "ends inside member " + std::string(member.name));
		return false;
	}
	const std::size_t header_size = zip_local_header_size(local);
	if (static_cast<std::size_t>(got) < header_size)
		got = read_local(header_size + DATA_WITH_HEADER);
	std::string error;
	uint64_t local_size;
	if (got < static_cast<long long>(header_size) ||
	    !check_zip_local_header(local, header_size, member, &local_size, &error)) {
		complain(&run->printer, shown_name(path, name),
		    error.empty() ? "its local header is cut short" : error);
		return false;
	}
	const uint64_t data = member.local_offset + local_size;
	if (data > static_cast<uint64_t>(size) ||
	    member.compressed > static_cast<uint64_t>(size) - data) {
		complain(&run->printer, shown_name(path, name),
		    "its data runs past the end of the archive");
		return false;
	}
	const unsigned char *prefetched = local + local_size;
	const std::size_t prefetched_size = static_cast<std::size_t>(
	    std::min<uint64_t>(static_cast<uint64_t>(got) - local_size, member.compressed));
	const bool deflated = member.method == ZIP_DEFLATED;
	const byte_reader archive = [fd](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, offset);
	};
	if (deflated && !reading->stream)
		reading->stream = make_inflation();
	if (deflated && !reading->stream) {
		complain(&run->printer, shown_name(path, name), "out of memory");
		return false;
	}
	if (deflated)
		start_member(reading->stream.get(), archive, static_cast<long long>(data),
		    member.compressed, prefetched, prefetched_size);
	const long long model_size = static_cast<long long>(deflated ?
		std::min(member.uncompressed, member.compressed * MOST_INFLATION + 1024) :
		member.compressed);
	model_place place;
	place.offset = static_cast<long long>(data);
	place.size = model_size;
	place.deflated = deflated;
	place.stored = static_cast<long long>(member.compressed);
	place.in_zip = true;
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		if (deflated)
			return read_inflated(reading->stream.get(), buffer, length, offset);
		if (offset >= model_size)
			return 0;
		const std::size_t n = std::min<std::size_t>(length,
		    static_cast<std::size_t>(model_size - offset));
		// What came with the header is not read again.
		if (offset + static_cast<long long>(n) <= static_cast<long long>(prefetched_size)) {
			memcpy(buffer, prefetched + offset, n);
			return static_cast<long long>(n);
		}
		return read_at(fd, buffer, n, static_cast<long long>(data) + offset);
	};
	file_start start;
	const long long n = read(start.bytes, sizeof start.bytes, 0);
	if (n < 0) {
		complain(&run->printer, shown_name(path, name),
		    deflated ? "its deflated data is corrupt or ends early" : system_message());
		return false;
	}
	start.size = static_cast<std::size_t>(n);
	mdl_header header;
	return read_model(run, path, name, start, &header) &&
	    print_model(run, path, name, header, place, read);
}

// The end record of the zip open as `fd`, from its last bytes.
zip_end find_end(int fd, long long size, zip_directory *directory, std::string *error)
{
	std::vector<unsigned char> tail(static_cast<std::size_t>(
	    std::min<long long>(size, static_cast<long long>(ZIP_END_SEARCH))));
	const long long tail_at = size - static_cast<long long>(tail.size());
	if (read_at(fd, tail.data(), tail.size(), tail_at) != static_cast<long long>(tail.size()))
		return zip_end::NONE;
	const byte_reader archive = [fd](void *buffer, std::size_t length, long long offset) {
		return read_at(fd, buffer, length, offset);
	};
	return find_zip_directory(tail.data(), tail.size(), size, archive, directory, error);
}

}  // namespace

bool report_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    bool named)
{
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	pak_layout layout;
	const bool read = for_each_pak_member(
	    run, path, fd, start, nullptr,
	    [&](const pak_member &member) {
		    if (selects(run, member.name, &used))
			    all_good = report_pak_member(run, path, fd, member) && all_good;
	    },
	    &layout);
	if (read && named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return read && all_good;
}

bool is_zip(int fd)
{
	zip_directory directory;
	std::string error;
	const long long size = file_size(fd);
	return size >= 0 && find_end(fd, size, &directory, &error) != zip_end::NONE;
}

bool report_zip(report_run *run, const std::string &path, int fd, bool named, bool *zip)
{
	*zip = false;
	const long long size = file_size(fd);
	if (size < 0)
		return false;
	zip_directory directory;
	std::string error;
	const zip_end end = find_end(fd, size, &directory, &error);
	if (end == zip_end::NONE)
		return false;
	*zip = true;
	if (end == zip_end::BROKEN) {
		complain(&run->printer, path, error);
		return false;
	}
	if (directory.entries == 0) {
		complain(&run->printer, path, "empty zip archive");
		return false;
	}
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	zip_reading reading = { std::vector<unsigned char>(
				    ZIP_LOCAL_HEAD + 2 * 65535 + DATA_WITH_HEADER),
		inflation_owner(nullptr, nullptr) };
	const bool read = for_each_zip_entry(run, path, fd, directory, size,
	    [&](const zip_member &member) {
		    if (selects(run, member.name, &used))
			    all_good = report_zip_member(run, path, fd, size, member, &reading) &&
				all_good;
	    });
	if (read && named)
		all_good = check_archive_patterns(run, path, used) && all_good;
	return read && all_good;
}

bool change_pak(report_run *run, const std::string &path, int fd, const file_start &start,
    const flags_change &change)
{
	entry_ranges entries;
	std::vector<pak_member> selected;
	std::vector<std::string> names;
	std::vector<bool> used(run->settings.members.size());
	pak_layout layout;
	// Every entry's range, for the checks; the selected members, their
	// names kept, for the changes once the whole directory is read.
	const auto range = [&](const pak_member &member) {
		entries.ranges.push_back(
		    { member.offset, uint64_t{ member.offset } + member.length });
	};
	const auto select = [&](const pak_member &member) {
		if (selects(run, member.name, &used)) {
			selected.push_back(member);
			names.emplace_back(member.name);
		}
	};
	if (!for_each_pak_member(run, path, fd, start, range, select, &layout))
		return false;
	entries.sort();
	bool all_good = check_archive_patterns(run, path, used);
	for (std::size_t i = 0; i < selected.size(); i++) {
		selected[i].name = names[i];
		all_good = change_pak_member(run, path, fd, selected[i], layout, entries, change) &&
		    all_good;
	}
	return all_good;
}
