// The rewrite of a zip archive on any bytes: the plan reads only inside
// them, its members lie inside them, in order, one after another, and the
// archive written from it reads only inside them too and is a zip archive
// again, of as many entries, each member where its entry says.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/zip.h"
#include "format/zip_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const long long file_size = static_cast<long long>(size);
	const byte_reader read = [&](void *buffer, std::size_t length,
				     long long offset) -> long long {
		if (offset < 0 || offset > file_size)
			abort();
		const std::size_t n = std::min<std::size_t>(length,
		    size - static_cast<std::size_t>(offset));
		if (n > 0)
			memcpy(buffer, data + offset, n);
		return static_cast<long long>(n);
	};
	zip_plan plan;
	std::string error;
	if (!plan_zip_rewrite(
		read, file_size, [](const zip_member &m) { return m.name.size() % 2 == 0; },
		[](const zip_member &, const std::string &) {}, &plan, &error))
		return 0;
	uint64_t ended = 0;
	for (zip_change &c : plan.changes) {
		if (c.local_offset < ended || c.data_offset < c.local_offset + ZIP_LOCAL_HEAD ||
		    c.data_offset + c.compressed > c.span_end || c.span_end > size ||
		    c.span_end > plan.directory.offset)
			abort();
		ended = c.span_end;
		// Each becomes what it was, a byte longer.
		c.new_crc = c.crc ^ 1;
		c.new_compressed = c.compressed + 1;
	}
	std::string made;
	zip_sink sink;
	sink.write = [&](const void *bytes, std::size_t n) {
		made.append(static_cast<const char *>(bytes), n);
		return made.size() < (64u << 20);
	};
	sink.copy = [&](uint64_t offset, uint64_t length) {
		if (offset > size || length > size - offset)
			abort();
		made.append(reinterpret_cast<const char *>(data) + offset, length);
		return made.size() < (64u << 20);
	};
	sink.member_data = [&](std::size_t k) {
		const zip_change &c = plan.changes.at(k);
		made.append(reinterpret_cast<const char *>(data) + c.data_offset, c.compressed);
		made += 'x';
		return true;
	};
	if (!write_zip_rewrite(plan, read, sink, &error))
		return 0;
	// What was written is a zip archive of as many entries.
	const unsigned char *bytes = reinterpret_cast<const unsigned char *>(made.data());
	const long long made_size = static_cast<long long>(made.size());
	const byte_reader read_made = [&](void *buffer, std::size_t length,
					  long long offset) -> long long {
		if (offset < 0 || offset > made_size)
			return -1;
		const std::size_t n = std::min<std::size_t>(length,
		    made.size() - static_cast<std::size_t>(offset));
		if (n > 0)
			memcpy(buffer, bytes + offset, n);
		return static_cast<long long>(n);
	};
	zip_directory d;
	const std::size_t tail = std::min(made.size(), ZIP_END_SEARCH);
	if (find_zip_directory(bytes + made.size() - tail, tail, made_size, read_made, &d,
		&error) != zip_end::FOUND ||
	    d.entries != plan.directory.entries)
		abort();
	return 0;
}
