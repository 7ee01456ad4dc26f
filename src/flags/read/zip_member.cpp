#include "flags/read/zip_member.h"

#include <algorithm>
#include <cstring>

#include "base/read_at.h"
#include "base/system_message.h"
#include "flags/read/model.h"

namespace {

// The first of a member's data that comes with its local header in one
// read: what a model's header of 84 bytes takes, deflated (145 to 185
// bytes for the models Quake ships).
constexpr std::size_t DATA_WITH_HEADER = 192;

// The extra field most local headers have at the most (Info-ZIP's times
// and owner): the first read of a member takes a header with its name and
// this much more.
constexpr std::size_t USUAL_EXTRA = 32;

}  // namespace

bool report_zip_member(report_run *run, const std::string &path, int fd, long long size,
    const zip_member &member, zip_reading *reading)
{
	const std::string_view *name = &member.name;
	if (const std::string problem = zip_member_problem(member); !problem.empty()) {
		complain(&run->printer, shown_name(path, name), problem);
		return false;
	}
	// The local header, its name, an extra field as long as most, and the
	// start of the data: one read, and one more for a longer header.
	if (reading->local.empty())
		reading->local.resize(ZIP_LOCAL_MOST + DATA_WITH_HEADER);
	unsigned char *local = reading->local.data();
	const uint64_t left = static_cast<uint64_t>(size) - member.local_offset;
	const auto read_local = [&](std::size_t want) {
		const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(want, left));
		return read_at(fd, local, n, static_cast<long long>(member.local_offset));
	};
	long long got = read_local(
	    ZIP_LOCAL_HEAD + member.name.size() + USUAL_EXTRA + DATA_WITH_HEADER);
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
	if (deflated && !reading->stream)
		reading->stream = make_inflation();
	if (deflated && !reading->stream) {
		complain(&run->printer, shown_name(path, name), "out of memory");
		return false;
	}
	if (deflated)
		start_member(reading->stream.get(), file_reader(fd), static_cast<long long>(data),
		    member.compressed, prefetched, prefetched_size);
	const long long model_size = static_cast<long long>(deflated ?
		std::min(member.uncompressed, member.compressed * ZIP_MOST_INFLATION + 1024) :
		member.compressed);
	model_place place;
	place.offset = static_cast<long long>(data);
	place.size = model_size;
	place.deflated = deflated;
	place.stored = static_cast<long long>(member.compressed);
	place.kind = place_kind::ZIP_MEMBER;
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
	return check_model_header(run, path, name, start, &header) &&
	    report_model(run, path, name, header, place, read);
}
