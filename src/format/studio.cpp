/*
 * Decodes a studio model's header and texture records from raw bytes and checks where they lie
 * before reading them. The header comes first: its count and table offset go through
 * texture_table_problem, then read_texture_table fills the list that count_see_through completes
 * with pixel counts. Offsets are tested in 64 bits, since the fields are 32-bit values taken from
 * the file as they are. The name helpers at the end link a model to the file beside it that may
 * hold its textures.
 */
#include "format/studio.h"
#include "format/studio_header.h"

#include <algorithm>
#include <cstring>

#include "format/byte_order.h"
#include "format/names.h"

// Signed on purpose: a field of 0xFFFFFFFF becomes -1, which the range checks below can refuse.
static int32_t int32_at(const unsigned char *bytes)
{
	return static_cast<int32_t>(little_endian_32(bytes));
}

// Decodes without judging: identifier, version and ranges are not looked at here, and `bytes` must
// hold the whole header.
studio_header read_studio_header(const unsigned char *bytes)
{
	studio_header header;
	header.named = bytes[STUDIO_NAME_AT] != 0;
	header.length = int32_at(bytes + STUDIO_LENGTH_AT);
	header.bone_count = int32_at(bytes + STUDIO_BONES_AT);
	header.sequence_count = int32_at(bytes + STUDIO_SEQUENCES_AT);
	header.texture_count = int32_at(bytes + STUDIO_TEXTURES_AT);
	header.texture_index = int32_at(bytes + STUDIO_TEXTURE_INDEX_AT);
	header.texture_data_index = int32_at(bytes + STUDIO_TEXTURE_DATA_AT);
	header.body_part_count = int32_at(bytes + STUDIO_BODY_PARTS_AT);
	return header;
}

bool is_texture_file(const studio_header &header)
{
	return header.texture_count > 0 && header.body_part_count == 0 && header.bone_count == 0 &&
	    header.sequence_count == 0 && !header.named;
}

table_problem texture_table_problem(const studio_header &header, long long size)
{
	if (header.texture_count < 0)
		return table_problem::NEGATIVE_COUNT;
	const long long start = header.texture_index;
	// 64-bit arithmetic, so that a huge count cannot wrap: 3 records at 244 end at 244 + 3 * 80 =
	// 484, and a file of 483 bytes gives OUTSIDE.
	const long long end = start +
	    static_cast<long long>(header.texture_count) *
		static_cast<long long>(STUDIO_TEXTURE_SIZE);
	// With no textures the start is not looked at, so any value passes.
	if (header.texture_count > 0 && (start < 0 || end > size))
		return table_problem::OUTSIDE;
	return table_problem::NONE;
}

bool read_texture_table(const byte_reader &read, const studio_header &header, long long size,
    std::vector<studio_texture> *textures, std::string *error, long long *failure)
{
	// On false, a `*failure` still at 0 means that `error` holds the reason; a negative one means
	// that the read failed and `error` was left alone.
	textures->clear();
	*failure = 0;
	switch (texture_table_problem(header, size)) {
	case table_problem::NEGATIVE_COUNT:
		*error = "its count of textures is negative (" +
		    std::to_string(header.texture_count) + ")";
		return false;
	case table_problem::OUTSIDE:
		*error = "its table of " + std::to_string(header.texture_count) + " textures, at " +
		    std::to_string(header.texture_index) + ", lies outside the file";
		return false;
	case table_problem::NONE:
		break;
	}
	// The check above keeps this product within the file's size, and so the allocation too.
	const std::size_t bytes = static_cast<std::size_t>(header.texture_count) *
	    STUDIO_TEXTURE_SIZE;
	std::vector<unsigned char> table(bytes);
	const long long got = bytes == 0 ? 0 : read(table.data(), bytes, header.texture_index);
	if (got < 0) {
		*failure = got;
		return false;
	}
	if (static_cast<std::size_t>(got) != bytes) {
		*error = "its table of textures ends early";
		return false;
	}
	textures->resize(static_cast<std::size_t>(header.texture_count));
	for (std::size_t i = 0; i < textures->size(); i++) {
		const unsigned char *record = table.data() + i * STUDIO_TEXTURE_SIZE;
		studio_texture &t = (*textures)[i];
		// A name may fill its 64 bytes with no zero after it; it is then taken whole.
		const void *end = memchr(record, 0, TEXTURE_NAME_SIZE);
		t.name.assign(reinterpret_cast<const char *>(record),
		    end != nullptr ?
			static_cast<std::size_t>(static_cast<const unsigned char *>(end) - record) :
			TEXTURE_NAME_SIZE);
		t.flags = little_endian_32(record + TEXTURE_FLAGS_OFFSET);
		t.width = int32_at(record + TEXTURE_WIDTH_AT);
		t.height = int32_at(record + TEXTURE_HEIGHT_AT);
		t.index = int32_at(record + TEXTURE_PIXELS_AT);
		t.record = header.texture_index + static_cast<long long>(i * STUDIO_TEXTURE_SIZE);
	}
	return true;
}

bool count_see_through(const byte_reader &read, long long size,
    std::vector<studio_texture> *textures, long long *failure)
{
	static constexpr std::size_t BLOCK = 64 * 1024;
	std::vector<unsigned char> block;
	for (studio_texture &t : *textures) {
		// Drops any earlier count, so that a texture skipped or cut short below does not keep a
		// stale one.
		t.see_through = -1;
		const long long pixels = static_cast<long long>(t.width) * t.height;
		if (t.width <= 0 || t.height <= 0 || t.index < 0 || t.index + pixels > size)
			continue;
		block.resize(static_cast<std::size_t>(std::min<long long>(pixels, BLOCK)));
		long long count = 0;
		// For 300 x 256 pixels, 76800 in all, this reads 65536 and then 11264.
		for (long long done = 0; done < pixels;) {
			const std::size_t n = static_cast<std::size_t>(
			    std::min<long long>(pixels - done,
				static_cast<long long>(block.size())));
			const long long got = read(block.data(), n, t.index + done);
			if (got < 0) {
				*failure = got;
				return false;
			}
			// A short read gives up this texture alone, which stays at -1; the next ones are still
			// counted.
			if (got != static_cast<long long>(n))
				break;
			// Stops at `n`, as the last piece may leave older pixels behind it in the block.
			count += std::count(block.begin(), block.begin() + static_cast<long>(n),
			    255);
			done += static_cast<long long>(n);
			if (done == pixels)
				t.see_through = count;
		}
	}
	return true;
}

bool may_be_texture_file(std::string_view name)
{
	// The size is tested first, as size() - 5 would wrap for a shorter name.
	return name.size() >= 5 && equal_ignoring_case(name.substr(name.size() - 5), "t.mdl");
}

std::string texture_file_name(std::string_view model, bool lower)
{
	// Cuts four characters whatever they are: "gun.mdl" gives "gunT.mdl", and a name of under four
	// gives just "T.mdl".
	const std::size_t stem = model.size() >= 4 ? model.size() - 4 : 0;
	return std::string(model.substr(0, stem)) + (lower ? "t.mdl" : "T.mdl");
}

std::string find_texture_file(std::string_view model,
    const std::function<bool(const std::string &name)> &there)
{
	for (const bool lower : { false, true }) {
		std::string name = texture_file_name(model, lower);
		if (there(name))
			return name;
	}
	return "";
}
