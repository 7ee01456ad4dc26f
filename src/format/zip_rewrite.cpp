#include "format/zip_rewrite.h"

#include <algorithm>
#include <cstring>

#include "format/byte_order.h"

namespace {

constexpr uint32_t WIDE = 0xFFFFFFFF;
constexpr uint16_t WIDE_16 = 0xFFFF;

// The fields a zip64 field holds, in its order: the uncompressed size,
// the compressed size, the offset of the local header (8 bytes each), the
// disk (4).
struct wide_values {
	uint64_t value[4] = {};
	bool wide[4] = {};  // held in the zip64 field
	int count = 3;  // how many of the four a header has: 2 for a local one
};

// Where the extra field `extra` (`length` bytes) holds a zip64 field:
// the offset of its id, or `length` for none.
std::size_t zip64_field_at(const unsigned char *extra, std::size_t length)
{
	// A field is its id, its length (2 bytes each) and its data, so each step is at least 4 bytes
	// and the loop ends. A zip64 field whose length runs past the extra field is still found,
	// which is why callers clip its end to `length`.
	for (std::size_t at = 0; at + 4 <= length;) {
		const std::size_t field = 4 + little_endian_16(extra + at + 2);
		if (little_endian_16(extra + at) == ZIP64_FIELD)
			return at;
		at += field;
	}
	return length;
}

// Reads from the zip64 field of `extra` the values `values` marks wide, in
// their order.
void read_wide(const unsigned char *extra, std::size_t length, wide_values *values)
{
	const std::size_t at = zip64_field_at(extra, length);
	if (at == length)
		return;
	const std::size_t end = std::min(length, at + 4 + little_endian_16(extra + at + 2));
	std::size_t next = at + 4;
	for (int i = 0; i < values->count; i++) {
		const std::size_t width = i == 3 ? 4 : 8;
		// Only values marked wide take room in the field, so `next` moves past those alone: with
		// the uncompressed size and the offset wide, they are at bytes 4 and 12 of the field. A
		// value that does not fit before `end` is left as it was.
		if (!values->wide[i] || next + width > end)
			continue;
		values->value[i] = width == 8 ? little_endian_64(extra + next) :
						little_endian_32(extra + next);
		next += width;
	}
}

// The extra field `extra` with its zip64 field holding the wide values of
// `values`, in place of the one it had (or after its other fields); as it
// was where no value is wide. False when it outgrows 65535 bytes.
bool rebuilt_extra(const unsigned char *extra, std::size_t length, const wide_values &values,
    std::string *out)
{
	std::string field;
	for (int i = 0; i < values.count; i++) {
		if (!values.wide[i])
			continue;
		unsigned char bytes[8];
		// Little-endian puts the low half first, so the first 4 of these bytes are the disk number
		// as a 32-bit value.
		put_little_endian_64(bytes, values.value[i]);
		field.append(reinterpret_cast<const char *>(bytes), i == 3 ? 4 : 8);
	}
	const std::size_t at = zip64_field_at(extra, length);
	out->clear();
	// No check of the length is needed here: it came from a 16-bit field.
	if (field.empty()) {
		out->assign(reinterpret_cast<const char *>(extra), length);
		return true;
	}
	unsigned char head[4];
	put_little_endian_16(head, ZIP64_FIELD);
	// The length leaves out the 4 bytes of id and length: two wide sizes give 16, and a field of
	// 20 bytes in all.
	put_little_endian_16(head + 2, static_cast<uint16_t>(field.size()));
	const std::string zip64 = std::string(reinterpret_cast<const char *>(head), 4) + field;
	if (at == length) {
		out->assign(reinterpret_cast<const char *>(extra), length);
		*out += zip64;
	} else {
		// The old zip64 field is skipped whole, so a value in it that is not marked wide is
		// dropped. The fields before and after it stay in their order.
		const std::size_t after = std::min(length,
		    at + 4 + little_endian_16(extra + at + 2));
		out->assign(reinterpret_cast<const char *>(extra), at);
		*out += zip64;
		out->append(reinterpret_cast<const char *>(extra) + after, length - after);
	}
	// A header gives the length of its extra field in 16 bits, so a longer one could not be
	// written.
	return out->size() <= 0xFFFF;
}

// Puts `value` in the 32-bit field at `field`, or 0xFFFFFFFF where it is
// wide.
void put_field(unsigned char *field, uint64_t value, bool wide)
{
	// `wide` must be the mark that rebuilt_extra was given for this value: 0xFFFFFFFF sends a
	// reader to the zip64 field, which has to hold it then.
	put_little_endian_32(field, wide ? WIDE : static_cast<uint32_t>(value));
}

// Reads `size` bytes at `offset`, all of them.
bool read_whole(const byte_reader &read, void *buffer, std::size_t size, uint64_t offset)
{
	// A short read fails just as an error does.
	return read(buffer, size, static_cast<long long>(offset)) == static_cast<long long>(size);
}

// Plans the change of `member`, the directory's entry `index`, or says
// why it cannot change; its local header is read into `bytes`.
bool plan_change(const byte_reader &read, long long size, const zip_member &member, uint64_t index,
    std::vector<unsigned char> *bytes, zip_change *c, std::string *why)
{
	*why = zip_member_problem(member);
	if (!why->empty())
		return false;
	zip_local local;
	if (!read_zip_local_header(read, size, member, 0, bytes, &local, why))
		return false;
	c->local_header.assign(reinterpret_cast<const char *>(bytes->data()), local.header_size);
	c->name = member.name;
	c->flags = member.flags;
	c->method = member.method;
	c->crc = member.crc;
	c->compressed = member.compressed;
	c->uncompressed = member.uncompressed;
	c->entry = index;
	c->local_offset = member.local_offset;
	c->data_offset = local.data_offset;
	const uint64_t data_end = c->data_offset + member.compressed;
	c->span_end = data_end;
	if (!(member.flags & ZIP_DESCRIPTOR))
		return true;
	// A data descriptor: its sizes are of 8 bytes where the local header
	// has a zip64 field, and its signature is there or not.
	const std::size_t extra_length = little_endian_16(
	    bytes->data() + ZIP_LOCAL_EXTRA_LENGTH_AT);
	const unsigned char *extra = bytes->data() + local.header_size - extra_length;
	c->descriptor = true;
	c->descriptor_zip64 = zip64_field_at(extra, extra_length) != extra_length;
	unsigned char d[24] = {};
	const std::size_t fields = c->descriptor_zip64 ? 20 : 12;
	const long long got = read(d, std::min<uint64_t>(sizeof d, size - data_end),
	    static_cast<long long>(data_end));
	const auto agrees = [&](const unsigned char *at) {
		const uint64_t compressed = c->descriptor_zip64 ? little_endian_64(at + 4) :
								  little_endian_32(at + 4);
		const uint64_t uncompressed = c->descriptor_zip64 ? little_endian_64(at + 12) :
								    little_endian_32(at + 8);
		return little_endian_32(at) == member.crc && compressed == member.compressed &&
		    uncompressed == member.uncompressed;
	};
	if (got >= static_cast<long long>(4 + fields) &&
	    little_endian_32(d) == ZIP_DESCRIPTOR_SIGNATURE && agrees(d + 4)) {
		c->descriptor_signature = true;
		c->span_end = data_end + 4 + fields;
	} else if (got >= static_cast<long long>(fields) && agrees(d)) {
		c->span_end = data_end + fields;
	} else {
		*why = "its data descriptor disagrees with the directory";
		return false;
	}
	return true;
}

// The 32-bit field of an end record: the value, or 0xFFFFFFFF where it
// was so or no longer fits (its place then in the zip64 end record).
uint32_t end_field(uint32_t was, uint64_t value)
{
	// The marker is kept even where the new value would fit, since an archive that has zip64
	// records keeps them. 0xFFFFFFFF itself counts as not fitting, because a reader would take it
	// for the marker.
	return was == WIDE || value >= WIDE ? WIDE : static_cast<uint32_t>(value);
}

// The same for the 16-bit counts: 65534 is the largest that is written as itself.
uint16_t end_field_16(uint16_t was, uint64_t value)
{
	return was == WIDE_16 || value >= WIDE_16 ? WIDE_16 : static_cast<uint16_t>(value);
}

}  // namespace

bool plan_zip_rewrite(const byte_reader &read, long long size,
    const std::function<bool(const zip_member &member)> &wanted,
    const std::function<void(const zip_member &member, const std::string &why)> &refused,
    zip_plan *plan, std::string *error)
{
	*plan = zip_plan{};
	plan->size = size;
	std::vector<unsigned char> tail(static_cast<std::size_t>(
	    std::min<long long>(size, static_cast<long long>(ZIP_END_SEARCH))));
	if (!read_whole(read, tail.data(), tail.size(),
		static_cast<uint64_t>(size) - tail.size())) {
		*error = "cannot read its end record";
		return false;
	}
	switch (find_zip_directory(tail.data(), tail.size(), size, read, &plan->directory, error)) {
	case zip_end::NONE:
		*error = "broken zip archive: it has no end of its directory";
		return false;
	case zip_end::BROKEN:
		return false;
	case zip_end::FOUND:
		break;
	}
	if (plan->directory.entries == 0) {
		*error = "empty zip archive";
		return false;
	}
	// Each member starts after the one before it has ended, the last
	// before the directory: what lies between them is kept as it is.
	uint64_t index = 0, previous = 0, ended = 0;
	std::vector<unsigned char> local;
	const auto change_ended = [&](uint64_t at) {
		return plan->changes.empty() || plan->changes.back().entry + 1 != index ||
		    plan->changes.back().span_end <= at;
	};
	const bool walked = for_each_zip_entry(
	    read, plan->directory, size,
	    [&](const zip_member &member, const unsigned char *, std::size_t) {
		    if (index > 0 && member.local_offset <= previous) {
			    *error = member.local_offset == previous ?
				"broken zip archive: two entries of its central directory are one member" :
				"its central directory does not list its members in the order they lie "
				"in the archive, which tevrin-flags does not rewrite";
			    return false;
		    }
		    if (member.local_offset < ended || !change_ended(member.local_offset)) {
			    *error =
				"broken zip archive: a member's data runs into the next member";
			    return false;
		    }
		    previous = member.local_offset;
		    ended = member.local_offset + ZIP_LOCAL_HEAD + member.name.size() +
			member.compressed;
		    if (wanted(member)) {
			    zip_change c;
			    std::string why;
			    if (plan_change(read, size, member, index, &local, &c, &why))
				    plan->changes.push_back(std::move(c));
			    else
				    refused(member, why);
		    }
		    index++;
		    return true;
	    },
	    error);
	if (!walked)
		return false;
	if (ended > plan->directory.offset || !change_ended(plan->directory.offset)) {
		*error = "broken zip archive: a member's data runs into its central directory";
		return false;
	}
	return true;
}

// Gives the first `changing` fields of `wide` (whose fixed fields are
// known) the values `now`, each in the zip64 field of the extra field
// `extra` (`length` bytes) where it is there already, or no longer fits
// its fixed field and is not `left` to a data descriptor; the extra field
// with them into `new_extra`. False where it would outgrow 65535 bytes.
static bool widened(const unsigned char *extra, std::size_t length, const uint64_t *now,
    const bool *left, int changing, wide_values *wide, std::string *new_extra)
{
	read_wide(extra, length, wide);
	for (int i = 0; i < changing; i++) {
		wide->wide[i] = wide->wide[i] || (!left[i] && now[i] >= WIDE);
		wide->value[i] = now[i];
	}
	return rebuilt_extra(extra, length, *wide, new_extra);
}

bool append_zip_entry(std::string *out, const unsigned char *entry, std::size_t size,
    const zip_values &values)
{
	const std::size_t name_length = little_endian_16(entry + ZIP_ENTRY_NAME_LENGTH_AT);
	const std::size_t extra_length = little_endian_16(entry + ZIP_ENTRY_EXTRA_LENGTH_AT);
	const unsigned char *extra = entry + ZIP_ENTRY_HEAD + name_length;
	wide_values wide;
	wide.count = 4;
	const uint64_t now[4] = { values.uncompressed, values.compressed, values.offset, 0 };
	wide.wide[0] = little_endian_32(entry + ZIP_ENTRY_UNCOMPRESSED_AT) == WIDE;
	wide.wide[1] = little_endian_32(entry + ZIP_ENTRY_COMPRESSED_AT) == WIDE;
	wide.wide[2] = little_endian_32(entry + ZIP_ENTRY_LOCAL_OFFSET_AT) == WIDE;
	wide.wide[3] = little_endian_16(entry + ZIP_ENTRY_DISK_AT) == WIDE_16;
	const bool left[4] = {};
	std::string new_extra;
	if (!widened(extra, extra_length, now, left, 3, &wide, &new_extra))
		return false;
	unsigned char fixed[ZIP_ENTRY_HEAD];
	memcpy(fixed, entry, sizeof fixed);
	put_little_endian_32(fixed + ZIP_ENTRY_CRC_AT, values.crc);
	put_field(fixed + ZIP_ENTRY_COMPRESSED_AT, values.compressed, wide.wide[1]);
	put_field(fixed + ZIP_ENTRY_UNCOMPRESSED_AT, values.uncompressed, wide.wide[0]);
	put_field(fixed + ZIP_ENTRY_LOCAL_OFFSET_AT, values.offset, wide.wide[2]);
	put_little_endian_16(fixed + ZIP_ENTRY_EXTRA_LENGTH_AT,
	    static_cast<uint16_t>(new_extra.size()));
	out->append(reinterpret_cast<const char *>(fixed), sizeof fixed);
	out->append(reinterpret_cast<const char *>(entry) + ZIP_ENTRY_HEAD, name_length);
	out->append(new_extra);
	const std::size_t rest = ZIP_ENTRY_HEAD + name_length + extra_length;
	out->append(reinterpret_cast<const char *>(entry) + rest, size - rest);
	return true;
}

bool append_zip_local_header(std::string *out, const std::string &header, const zip_values &values)
{
	const unsigned char *local = reinterpret_cast<const unsigned char *>(header.data());
	const std::size_t name_length = little_endian_16(local + ZIP_LOCAL_NAME_LENGTH_AT);
	const std::size_t extra_length = little_endian_16(local + ZIP_LOCAL_EXTRA_LENGTH_AT);
	const unsigned char *extra = local + ZIP_LOCAL_HEAD + name_length;
	// What a data descriptor holds, the local header may leave 0.
	const bool deferred = little_endian_16(local + ZIP_LOCAL_FLAGS_AT) & ZIP_DESCRIPTOR;
	const uint32_t crc = little_endian_32(local + ZIP_LOCAL_CRC_AT);
	const uint32_t compressed = little_endian_32(local + ZIP_LOCAL_COMPRESSED_AT);
	const uint32_t uncompressed = little_endian_32(local + ZIP_LOCAL_UNCOMPRESSED_AT);
	wide_values wide;
	wide.count = 2;
	wide.wide[0] = uncompressed == WIDE;
	wide.wide[1] = compressed == WIDE;
	const uint64_t now[2] = { values.uncompressed, values.compressed };
	const bool left[2] = { deferred && uncompressed == 0, deferred && compressed == 0 };
	std::string new_extra;
	if (!widened(extra, extra_length, now, left, 2, &wide, &new_extra))
		return false;
	unsigned char fixed[ZIP_LOCAL_HEAD];
	memcpy(fixed, local, sizeof fixed);
	if (!(deferred && crc == 0))
		put_little_endian_32(fixed + ZIP_LOCAL_CRC_AT, values.crc);
	if (!left[1])
		put_field(fixed + ZIP_LOCAL_COMPRESSED_AT, values.compressed, wide.wide[1]);
	if (!left[0])
		put_field(fixed + ZIP_LOCAL_UNCOMPRESSED_AT, values.uncompressed, wide.wide[0]);
	put_little_endian_16(fixed + ZIP_LOCAL_EXTRA_LENGTH_AT,
	    static_cast<uint16_t>(new_extra.size()));
	out->append(reinterpret_cast<const char *>(fixed), sizeof fixed);
	out->append(header, ZIP_LOCAL_HEAD, name_length);
	out->append(new_extra);
	return true;
}

bool write_zip_rewrite(const zip_plan &plan, const byte_reader &read, const zip_sink &sink,
    std::string *error)
{
	error->clear();
	const zip_directory &d = plan.directory;
	// The members that change, in the order they lie, each followed by how
	// far what comes after it has moved.
	std::vector<int64_t> moved;
	uint64_t in = 0;
	int64_t delta = 0;
	std::string bytes;
	for (std::size_t k = 0; k < plan.changes.size(); k++) {
		const zip_change &c = plan.changes[k];
		const zip_values values = { c.new_crc, c.new_compressed, c.uncompressed, 0 };
		bytes.clear();
		if (!append_zip_local_header(&bytes, c.local_header, values)) {
			*error = "the local header of " + c.name + " cannot hold its new sizes";
			return false;
		}
		if (!sink.copy(in, c.local_offset - in) ||
		    !sink.write(bytes.data(), bytes.size()) || !sink.member_data(k))
			return false;
		uint64_t written = bytes.size() + c.new_compressed;
		if (c.descriptor) {
			if (!c.descriptor_zip64 && c.new_compressed >= WIDE) {
				*error = "the data descriptor of " + c.name +
				    " cannot hold its new size";
				return false;
			}
			unsigned char descriptor[24];
			std::size_t n = 0;
			if (c.descriptor_signature) {
				put_little_endian_32(descriptor, ZIP_DESCRIPTOR_SIGNATURE);
				n = 4;
			}
			put_little_endian_32(descriptor + n, c.new_crc);
			n += 4;
			if (c.descriptor_zip64) {
				put_little_endian_64(descriptor + n, c.new_compressed);
				put_little_endian_64(descriptor + n + 8, c.uncompressed);
				n += 16;
			} else {
				put_little_endian_32(descriptor + n,
				    static_cast<uint32_t>(c.new_compressed));
				put_little_endian_32(descriptor + n + 4,
				    static_cast<uint32_t>(c.uncompressed));
				n += 8;
			}
			if (!sink.write(descriptor, n))
				return false;
			written += n;
		}
		delta += static_cast<int64_t>(written) -
		    static_cast<int64_t>(c.span_end - c.local_offset);
		moved.push_back(delta);
		in = c.span_end;
	}
	if (!sink.copy(in, d.offset - in))
		return false;

	// The directory, an entry at a time, written in blocks.
	std::size_t next = 0;  // the first change not yet passed
	int64_t shift = 0;
	uint64_t index = 0, new_size = 0;
	bytes.clear();
	bool written = true;
	const bool walked = for_each_zip_entry(
	    read, d, plan.size,
	    [&](const zip_member &member, const unsigned char *entry, std::size_t size) {
		    while (next < plan.changes.size() &&
			plan.changes[next].local_offset < member.local_offset)
			    shift = moved[next++];
		    zip_values values = { member.crc, member.compressed, member.uncompressed,
			    static_cast<uint64_t>(
				static_cast<int64_t>(member.local_offset) + shift) };
		    if (next < plan.changes.size() && plan.changes[next].entry == index) {
			    const zip_change &c = plan.changes[next];
			    if (c.local_offset != member.local_offset || c.name != member.name) {
				    *error = "its central directory changed while it was read";
				    return false;
			    }
			    values.crc = c.new_crc;
			    values.compressed = c.new_compressed;
		    }
		    index++;
		    const std::size_t before = bytes.size();
		    if (!append_zip_entry(&bytes, entry, size, values)) {
			    *error = "an entry of its central directory cannot hold its new values";
			    return false;
		    }
		    new_size += bytes.size() - before;
		    if (bytes.size() >= 64 * 1024) {
			    written = sink.write(bytes.data(), bytes.size());
			    bytes.clear();
		    }
		    return written;
	    },
	    error);
	if (!walked || !written || !sink.write(bytes.data(), bytes.size()))
		return false;

	// The end records, with the directory where it now is.
	const uint64_t new_offset = static_cast<uint64_t>(static_cast<int64_t>(d.offset) + delta);
	const uint64_t after = d.offset + d.size;
	const bool needs_zip64 = d.zip64 || d.entries >= WIDE_16 || new_size >= WIDE ||
	    new_offset >= WIDE;
	const int64_t grown = delta + static_cast<int64_t>(new_size) - static_cast<int64_t>(d.size);
	unsigned char record[ZIP64_END_SIZE], locator[ZIP64_LOCATOR_SIZE], end[ZIP_END_SIZE];
	if (!read_whole(read, end, sizeof end, d.end_at)) {
		*error = "cannot read its end record";
		return false;
	}
	uint64_t new_end64_at = 0;
	if (d.zip64) {
		if (!read_whole(read, record, sizeof record, d.end64_at) ||
		    !read_whole(read, locator, sizeof locator, d.locator_at)) {
			*error = "cannot read its zip64 end record";
			return false;
		}
		new_end64_at = static_cast<uint64_t>(static_cast<int64_t>(d.end64_at) + grown);
		if (!sink.copy(after, d.end64_at - after))
			return false;
	} else {
		if (!sink.copy(after, d.end_at - after))
			return false;
		if (needs_zip64) {
			// A new zip64 end record and its locator, just before the end
			// record.
			new_end64_at = static_cast<uint64_t>(
			    static_cast<int64_t>(d.end_at) + grown);
			memset(record, 0, sizeof record);
			put_little_endian_32(record, ZIP64_END_SIGNATURE);
			put_little_endian_64(record + ZIP64_END_RECORD_SIZE_AT,
			    ZIP64_END_SIZE - ZIP64_END_MADE_BY_AT);
			put_little_endian_16(record + ZIP64_END_MADE_BY_AT, 45);
			put_little_endian_16(record + ZIP64_END_NEEDED_AT, 45);
			memset(locator, 0, sizeof locator);
			put_little_endian_32(locator, ZIP64_LOCATOR_SIGNATURE);
			put_little_endian_32(locator + ZIP64_LOCATOR_DISKS_AT, 1);
		}
	}
	if (needs_zip64) {
		put_little_endian_64(record + ZIP64_END_DISK_ENTRIES_AT, d.entries);
		put_little_endian_64(record + ZIP64_END_ENTRIES_AT, d.entries);
		put_little_endian_64(record + ZIP64_END_DIRECTORY_SIZE_AT, new_size);
		put_little_endian_64(record + ZIP64_END_DIRECTORY_OFFSET_AT, new_offset);
		put_little_endian_64(locator + ZIP64_LOCATOR_END_AT, new_end64_at);
		if (!sink.write(record, sizeof record))
			return false;
		if (d.zip64 &&
		    (!sink.copy(d.end64_at + ZIP64_END_SIZE,
			 d.locator_at - d.end64_at - ZIP64_END_SIZE) ||
			!sink.write(locator, sizeof locator) ||
			!sink.copy(d.locator_at + ZIP64_LOCATOR_SIZE,
			    d.end_at - d.locator_at - ZIP64_LOCATOR_SIZE)))
			return false;
		if (!d.zip64 && !sink.write(locator, sizeof locator))
			return false;
	}
	for (const std::size_t at : { ZIP_END_DISK_ENTRIES_AT, ZIP_END_ENTRIES_AT })
		put_little_endian_16(end + at, end_field_16(little_endian_16(end + at), d.entries));
	put_little_endian_32(end + ZIP_END_DIRECTORY_SIZE_AT,
	    end_field(little_endian_32(end + ZIP_END_DIRECTORY_SIZE_AT), new_size));
	put_little_endian_32(end + ZIP_END_DIRECTORY_OFFSET_AT,
	    end_field(little_endian_32(end + ZIP_END_DIRECTORY_OFFSET_AT), new_offset));
	return sink.write(end, sizeof end) &&
	    sink.copy(d.end_at + ZIP_END_SIZE,
		static_cast<uint64_t>(plan.size) - d.end_at - ZIP_END_SIZE);
}
