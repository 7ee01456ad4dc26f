/*
 * Turns a zip entry into a reader of its model's bytes, stored or deflated, and reports the model
 * through it. read_zip_model checks the entry and its local header, then builds a reader that
 * borrows the buffer and the stream of a zip_reading. That reader is good only until the same
 * zip_reading is given another member.
 */
#include "flags/read/zip_member.h"

#include <algorithm>
#include <cstring>

#include "flags/read/model.h"

// The first of a member's data that comes with its local header in one
// read: what a model's header takes, deflated (145 to 185 bytes for the
// models Quake ships, and a studio model's header of 244 bytes stored).
static constexpr std::size_t DATA_WITH_HEADER = 256;

bool read_zip_model(const byte_reader &read, long long size, const zip_member &member,
    zip_reading *reading, byte_reader *model, model_place *place, std::string *error)
{
	*error = zip_member_problem(member);
	zip_local local;
	if (!error->empty() ||
	    !read_zip_local_header(read, size, member, DATA_WITH_HEADER, &reading->local, &local,
		error))
		return false;
	// Points into `reading->local`, so it dangles once that buffer is resized or filled for
	// another member.
	const unsigned char *prefetched = reading->local.data() + local.header_size;
	const std::size_t prefetched_size = local.data_held;
	const long long data = static_cast<long long>(local.data_offset);
	const bool deflated = member.method == ZIP_DEFLATED;
	// Made for the first deflated member and kept for later ones; start_member then points it at
	// this member's data.
	if (deflated && !reading->stream)
		reading->stream = make_inflation();
	if (deflated && !reading->stream) {
		*error = "out of memory";
		return false;
	}
	if (deflated)
		start_member(reading->stream.get(), read, data, member.compressed, prefetched,
		    prefetched_size);
	// The directory's uncompressed size is only a claim, so it is capped by what the compressed
	// bytes could inflate to: with none, at most 1024. A stored member takes its compressed size,
	// the bytes it really fills.
	const long long model_size = static_cast<long long>(deflated ?
		std::min(member.uncompressed, member.compressed * ZIP_MOST_INFLATION + 1024) :
		member.compressed);
	place->kind = place_kind::ZIP_MEMBER;
	place->offset = data;
	place->size = model_size;
	place->deflated = deflated;
	place->stored = static_cast<long long>(member.compressed);
	inflation *stream = reading->stream.get();
	*model = [=](void *buffer, std::size_t length, long long offset) -> long long {
		if (deflated)
			return read_inflated(stream, buffer, length, offset);
		if (offset >= model_size)
			return 0;
		// With 256 bytes held of a stored model of 1000, 84 bytes at 0 are copied from the buffer,
		// while 100 at 200 end at 300 and are read whole from the archive.
		const std::size_t n = std::min<std::size_t>(length,
		    static_cast<std::size_t>(model_size - offset));
		// What came with the header is not read again.
		if (offset + static_cast<long long>(n) <= static_cast<long long>(prefetched_size)) {
			memcpy(buffer, prefetched + offset, n);
			return static_cast<long long>(n);
		}
		return read(buffer, n, data + offset);
	};
	return true;
}

bool report_zip_member(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, long long size, const zip_member &member, zip_reading *reading,
    const files_beside *beside)
{
	const std::string_view *name = &member.name;
	std::string error;
	model_place place;
	byte_reader model;
	if (!read_zip_model(read, size, member, reading, &model, &place, &error)) {
		if (!watch.failed)
			tell_problem(run, path, name, error);
		return false;
	}
	file_start start;
	const long long n = model(start.bytes, sizeof start.bytes, 0);
	// A failed read is left for the caller to tell from its watch; another negative result means
	// that the data does not inflate. A member shorter than the buffer is no error: `start.size`
	// says how much there is.
	if (n == READ_FAILED)
		return false;
	if (n < 0) {
		tell_problem(run, path, name, CORRUPT_DEFLATED);
		return false;
	}
	start.size = static_cast<std::size_t>(n);
	mdl_header header;
	bool unreadable = false, passed_over = false;
	// A member passed over in silence counts as a success.
	if (!check_model_header(run, path, name, start, &header, &passed_over))
		return passed_over;
	return report_model(run, path, name, header, place, model, &unreadable, beside);
}
