/*
 * Decodes the counts and offsets of an MD3 header and tests them against the file's size; decoding
 * checks nothing, so the caller must have all 108 bytes.
 */
#include "format/md3.h"

#include "format/byte_order.h"

md3_header read_md3_header(const unsigned char *bytes)
{
	const auto at = [bytes](std::size_t offset) {
		return static_cast<int32_t>(little_endian_32(bytes + offset));
	};
	md3_header header;
	header.frames = at(MD3_COUNTS_AT);
	header.tags = at(MD3_COUNTS_AT + 4);
	header.surfaces = at(MD3_COUNTS_AT + 8);
	header.skins = at(MD3_COUNTS_AT + 12);
	header.frames_at = at(MD3_OFFSETS_AT);
	header.tags_at = at(MD3_OFFSETS_AT + 4);
	header.surfaces_at = at(MD3_OFFSETS_AT + 8);
	header.end_at = at(MD3_OFFSETS_AT + 12);
	return header;
}

std::string md3_outside(const md3_header &h, long long size)
{
	// A count of -1 stands for a negative one, refused below; surfaces have size 0 here, so only
	// their start is tested.
	const struct {
		const char *what;
		long long at, count, each;
	} parts[] = {
		{ "its frames", h.frames_at, h.frames, MD3_FRAME_SIZE },
		{ "its tags", h.tags_at,
		    h.tags < 0 ? -1 : static_cast<long long>(h.tags) * h.frames, MD3_TAG_SIZE },
		{ "its surfaces", h.surfaces_at, h.surfaces < 0 ? -1 : 0, 0 },
		{ "its end", h.end_at, 0, 0 },
	};
	// The first part outside is named: 10 frames at 108 end at 668, too far for 667 bytes.
	for (const auto &p : parts)
		if (p.at < 0 || p.count < 0 || p.at + p.count * p.each > size)
			return std::string(p.what) + " at " + std::to_string(p.at);
	return "";
}
