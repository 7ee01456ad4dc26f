// The format layer: the rules of names, member patterns, the PAK
// directory, the model header and its skins, and the zip directory, each
// read from bytes made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/crc32.h"
#include "format/frames.h"
#include "format/json.h"
#include "format/md3.h"
#include "format/mdl_header.h"
#include "format/names.h"
#include "format/pak.h"
#include "format/pattern.h"
#include "format/skins.h"
#include "format/studio.h"
#include "format/zip.h"
#include "format/zip_rewrite.h"
#include "run_tevrin.h"
#include "test_bytes.h"

namespace {

// The device name is what stands after the last folder or drive separator and before the first
// dot, with trailing blanks dropped. So "nul.tar.gz" and "C:nul" both come down to "nul", while
// "con\player.mdl" comes down to "player" and ".con" to nothing.
TEST(WindowsDeviceName, TheNameBeforeItsFirstDotInAnyCaseAndFolder)
{
	// COM and LPT take one digit from 1 to 9, so COM0, COM10 and a bare LPT are ordinary names.
	// The bytes C2 B9 and C2 B3 are the UTF-8 superscripts one and three, which count as digits
	// here; C2 B4 is an accent one code point further on and must not.
	const std::pair<std::string, bool> cases[] = {
		{ "CON", true },
		{ "con.mdl", true },
		{ "Con.Mdl", true },
		{ "PRN.MDL", true },
		{ "aux.pak", true },
		{ "NUL", true },
		{ "nul.tar.gz", true },
		{ "COM1.MDL", true },
		{ "com9.mdl", true },
		{ "LPT1", true },
		{ "lpt9.txt", true },
		{ "COM\xC2\xB9.mdl", true },
		{ "lpt\xC2\xB3", true },
		{ "C:\\quake\\id1\\con.mdl", true },
		{ "progs/aux.mdl", true },
		{ "C:nul", true },
		{ "CON .mdl", true },  // blanks before the extension count for nothing
		{ "COM0.MDL", false },
		{ "COM10.MDL", false },
		{ "LPT.MDL", false },
		{ "CONSOLE.MDL", false },
		{ "ACON.MDL", false },
		{ "NULL", false },
		{ "con\\player.mdl", false },
		{ ".con", false },
		{ "", false },
		{ "com\xC2\xB4.mdl", false },
		{ "player.mdl", false },
	};
	for (const auto &[name, device] : cases)
		EXPECT_EQ(is_windows_device_name(name), device) << name;
}

}  // namespace

namespace {

// Each pattern must first pass valid_pattern and only then goes to pattern_matches, so the
// matcher's results are stated for well-formed patterns alone. The second table holds the
// malformed ones and the exact reason given for each.
TEST(MemberPattern, ShellWildcardsOverTheWholeNameInAnyCase)
{
	// `matches` is the result expected when `pattern` is laid over the whole of `name`: "*.MDL"
	// fails on "x.md" because a match of only a part is no match.
	const struct {
		std::string pattern, name;
		bool matches;
	} cases[] = {
		{ "*.mdl", "progs/player.mdl", true },  // * takes a /
		{ "*v_spike*", "progs/v_spike.mdl", true },
		{ "progs/v_*.mdl", "PROGS/V_SHOT.MDL", true },  // ASCII letters fold
		{ "progs/?.mdl", "progs/a.mdl", true },
		{ "progs/?.mdl", "progs/ab.mdl", false },
		{ "progs/[abc].mdl", "progs/B.mdl", true },
		{ "progs/[a-c].mdl", "progs/d.mdl", false },
		{ "progs/[A-C].mdl", "progs/b.mdl", true },
		{ "progs/[!a-c].mdl", "progs/d.mdl", true },
		{ "progs/[!a-c].mdl", "progs/a.mdl", false },
		{ "progs/[]x].mdl", "progs/].mdl", true },  // ] first is itself
		{ "progs/[a-].mdl", "progs/-.mdl", true },  // - last is itself
		{ "progs/\\*.mdl", "progs/*.mdl", true },  // \ quotes
		{ "progs/\\*.mdl", "progs/a.mdl", false },
		{ "progs/[\\]].mdl", "progs/].mdl", true },
		{ "*", "", true },
		{ "", "", true },
		{ "", "a", false },
		{ "a*b*c", "aXXbYYbZZc", true },
		{ "a*b*c", "aXXbYYbZZ", false },
		{ "*.MDL", "x.md", false },
		{ "\xC3\xA9.mdl", "\xC3\x89.mdl", false },  // é and É are other bytes
		{ "*", "\xFF\x01 any bytes", true },
	};
	for (const auto &c : cases) {
		std::string error;
		// An ASSERT, since a refused pattern leaves the match below without a meaning; it ends the
		// whole test, not only this pass of the loop.
		ASSERT_TRUE(valid_pattern(c.pattern, &error)) << c.pattern << ": " << error;
		EXPECT_EQ(pattern_matches(c.pattern, c.name), c.matches)
		    << c.pattern << " ~ " << c.name;
	}
	// In "progs/[].mdl" the ] comes first in its set and so is a member of it, like in "[]x]"
	// above. The set then runs on through ".mdl" to the end of the pattern, which is why the
	// complaint is an unclosed [ and not an empty set.
	const std::pair<std::string, std::string> bad[] = {
		{ "progs/[ab.mdl", "has a [ that is never closed" },
		{ "progs/[].mdl", "has a [ that is never closed" },
		{ "progs/\\", "ends with a \\ that quotes nothing" },
	};
	for (const auto &[pattern, why] : bad) {
		std::string error;
		EXPECT_FALSE(valid_pattern(pattern, &error)) << pattern;
		EXPECT_EQ(error, why);
	}
}

}  // namespace

namespace {

// Folds both outcomes of read_pak_header into one string, so that a test can compare an accepted
// place or an error text in the same way. The file size is passed apart from the header's bytes,
// so huge archives need no bytes at all.
std::string header_error(const std::string &header, long long file_size)
{
	// Neither number is given a value here: they are read only after read_pak_header has returned
	// true.
	uint32_t offset, length;
	std::string error;
	if (read_pak_header(reinterpret_cast<const unsigned char *>(header.data()), header.size(),
		file_size, &offset, &length, &error))
		return "at " + std::to_string(offset) + ", " + std::to_string(length) + " bytes";
	return error;
}

// What read_mdl_header makes of `bytes`.
header_problem problem_of(const std::string &bytes, mdl_header *header)
{
	return read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
	    header);
}

// A studio header takes 244 bytes, with the file's length at 72, the flags at 136, the bone count
// at 140 and the body part count at 204. The texture table of this model follows the header at
// once, hence the texture index of 244.
TEST(StudioHeader, EachKindOfFileByItsHeaderAlone)
{
	const std::string hl = studio_model(0x208, { { "a", 0x40 }, { "b", 0x20 } });
	mdl_header header;
	ASSERT_EQ(problem_of(hl, &header), header_problem::NONE);
	EXPECT_TRUE(header.known->studio);
	EXPECT_EQ(header.known->flags_offset, 136);
	EXPECT_EQ(header.flags, 0x208u);
	EXPECT_EQ(header.studio.texture_count, 2);
	EXPECT_EQ(header.studio.texture_index, 244);
	EXPECT_EQ(header.studio.length, static_cast<int32_t>(hl.size()));
	// The limits are tried one step beyond: 243 bytes are one fewer than the header, and a length
	// field of 243 is a file shorter than its own header. 0xFFFFFFFF is -1 when read as a signed
	// length. A sequence file is known from its first 8 bytes, before any wish for a whole header.
	const struct {
		std::string bytes;
		header_problem problem;
	} cases[] = {
		{ studio_model(0, {}), header_problem::NONE },  // its textures apart
		{ studio_model(0, { { "a", 0 } }, true), header_problem::TEXTURE_FILE },
		{ sequence_file(), header_problem::SEQUENCE_FILE },
		{ sequence_file().substr(0, 8), header_problem::SEQUENCE_FILE },
		{ hl.substr(0, 243), header_problem::TOO_SHORT },
		{ with_word(hl, 72, 243), header_problem::STUDIO_LENGTH },
		{ with_word(hl, 72, 0xFFFFFFFF), header_problem::STUDIO_LENGTH },
		{ with_word(hl, 4, 11), header_problem::WRONG_VERSION },
		// A texture file has no body part, bone, sequence or name: one of
		// them makes it a model of no texture.
		{ with_word(studio_model(0, { { "a", 0 } }, true), 204, 1), header_problem::NONE },
		{ with_word(studio_model(0, { { "a", 0 } }, true), 140, 1), header_problem::NONE },
	};
	for (const auto &c : cases) {
		// Only the first 8 bytes, the identifier and version, go into the message; PrintToString
		// escapes the zero and control bytes among them.
		EXPECT_EQ(problem_of(c.bytes, &header), c.problem)
		    << testing::PrintToString(c.bytes.substr(0, 8));
	}
}

// A texture record takes 80 bytes and begins with a name of 64. With the table at 244, the records
// are at 244 and 324 and the table ends at 404.
TEST(StudioTextures, TheTableMustLieInsideTheFile)
{
	const std::string hl = studio_model(0,
	    { { "skin.bmp", 0x40 }, { std::string(64, 'n'), 7 } });
	// Gives fewer bytes than asked for at the end of the model. The offset must not lie past
	// hl.size(), since the subtraction is unsigned and would wrap to a huge count.
	const byte_reader read = [&](void *buffer, std::size_t length, long long offset) {
		const std::size_t n = std::min(length,
		    hl.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, hl.data() + offset, n);
		return static_cast<long long>(n);
	};
	mdl_header header;
	ASSERT_EQ(problem_of(hl, &header), header_problem::NONE);
	std::vector<studio_texture> textures;
	std::string error;
	long long failure;
	ASSERT_TRUE(read_texture_table(read, header.studio, static_cast<long long>(hl.size()),
	    &textures, &error, &failure));
	ASSERT_EQ(textures.size(), 2u);
	EXPECT_EQ(textures[0].name, "skin.bmp");
	EXPECT_EQ(textures[0].flags, 0x40u);
	EXPECT_EQ(textures[0].record, 244);
	EXPECT_EQ(textures[1].name, std::string(64, 'n'));  // a name of 64 bytes, unended
	EXPECT_EQ(textures[1].record, 324);
	// Two records of 80 bytes after the header: 404 is the smallest file that holds the table, and
	// 403 must be refused.
	const long long end = 244 + 160;
	// The large values guard the arithmetic: 0x7FFFFFFF records of 80 bytes take some 171 billion
	// bytes, and an index of 0x7FFFFFFF plus 160 is past the largest int32. Both sums have to be
	// made in 64 bits, or they could wrap to a place inside the file.
	const struct {
		int32_t count, index;
		long long size;
		table_problem problem;
	} cases[] = {
		{ 2, 244, end, table_problem::NONE }, { 2, 244, end - 1, table_problem::OUTSIDE },
		{ 2, -80, end, table_problem::OUTSIDE },
		{ 0x7FFFFFFF, 244, end, table_problem::OUTSIDE },
		{ 2, 0x7FFFFFFF, end, table_problem::OUTSIDE },
		{ -1, 244, end, table_problem::NEGATIVE_COUNT },
		{ 0, -5, end, table_problem::NONE },  // no table: its place says nothing
	};
	for (const auto &c : cases) {
		// Works on a copy, so that only the count and index differ from the header that was read.
		studio_header h = header.studio;
		h.texture_count = c.count;
		h.texture_index = c.index;
		EXPECT_EQ(texture_table_problem(h, c.size), c.problem)
		    << c.count << " at " << c.index;
	}
	// The flag chooses between T and t before the extension. The extension is written in lower
	// case whatever it was, so "hl.MDL" gives "hlt.mdl".
	EXPECT_EQ(texture_file_name("models/hl.mdl", false), "models/hlT.mdl");
	EXPECT_EQ(texture_file_name("models/hl.MDL", true), "models/hlt.mdl");
}

// The archive's header takes 12 bytes and an entry 64, so a directory must start at 12 or later,
// have a length that is a multiple of 64, and end no later than the file. Each header here breaks
// one of these rules.
TEST(PakHeader, TheDirectoryMustLieInsideTheArchive)
{
	// 1000 + 128 = 1128, so the directory may end exactly with the file; one byte less below and
	// it no longer fits.
	EXPECT_EQ(header_error(pak_header(1000, 128), 1128), "at 1000, 128 bytes");
	EXPECT_EQ(header_error(pak_header(1000, 128), 1127),
	    "bad PAK directory: it lies outside the archive");
	// 0xFFFFFFC0 + 64 is exactly 2^32, which 32 bits would hold as 0, a place well inside the
	// file. The next header does the same through its length: 1000 + 0xFFFFFFC0 would wrap to 936.
	// Both are whole numbers of entries, so the range check alone can refuse them.
	EXPECT_EQ(header_error(pak_header(0xFFFFFFC0, 64), 1000),
	    "bad PAK directory: it lies outside the archive");
	EXPECT_EQ(header_error(pak_header(1000, 0xFFFFFFC0), 1000),
	    "bad PAK directory: it lies outside the archive");
	EXPECT_EQ(header_error(pak_header(4, 64), 1000),
	    "bad PAK directory: it starts inside the archive's header");
	// 100 bytes are one entry and 36 over. The directory would end at 112, inside the archive, so
	// its place is no reason to refuse it.
	EXPECT_EQ(header_error(pak_header(12, 100), 1000),
	    "bad PAK directory: its length, 100, is not a whole number of 64-byte entries");
	EXPECT_EQ(header_error(pak_header(12, 0), 12), "empty PAK archive");
	// Far more entries than any game reads, in an archive that holds them.
	EXPECT_EQ(header_error(pak_header(12, PAK_DIRECTORY_LIMIT + 64),
		      12 + PAK_DIRECTORY_LIMIT + 64),
	    "bad PAK directory: it is too long");
	EXPECT_EQ(header_error("PACK\x0c\0\0", 7), "too short to be a PAK archive");
}

// An entry is a name of 56 bytes, then an offset and a length of 4 bytes each. The sum of offset
// and length must not pass the file's size, and a length of 0 is allowed, as for "sound/a.wav"
// here.
TEST(PakDirectory, EveryMemberMustLieInsideTheArchive)
{
	// The members' names lie in the directory read: it is kept here.
	std::vector<pak_member> members;
	std::string error, directory;
	// Copies the bytes into `directory` before reading, because the names in `members` point into
	// them. A later call replaces that string, so the names of one read must be looked at before
	// the next one.
	auto read = [&](const std::string &bytes, long long file_size) {
		directory = bytes;
		return read_pak_directory(reinterpret_cast<const unsigned char *>(directory.data()),
		    directory.size(), file_size, &members, &error);
	};
	ASSERT_TRUE(
	    read(pak_entry("progs/player.mdl", 12, 100) + pak_entry("sound/a.wav", 112, 0), 1000));
	ASSERT_EQ(members.size(), 2u);
	EXPECT_EQ(members[0].name, "progs/player.mdl");
	EXPECT_EQ(members[0].offset, 12u);
	EXPECT_EQ(members[0].length, 100u);
	EXPECT_EQ(members[1].name, "sound/a.wav");
	// A name of 55 bytes still has its end.
	EXPECT_TRUE(read(pak_entry(std::string(55, 'n'), 12, 1), 1000));
	// 55 letters and the zero byte fill the 56 bytes of the name exactly; with 56 letters, as in
	// the first bad directory below, no room is left for the zero.
	EXPECT_EQ(members[0].name, std::string(55, 'n'));

	// 900 + 101 is 1001, one past the archive. The last two would wrap in 32 bits: 0xFFFFFFFF + 2
	// to 1, and 1 + 0xFFFFFFFF to 0, both seemingly inside. The messages count entries from 1, so
	// the second entry is "entry 2".
	const std::pair<std::string, std::string> bad[] = {
		{ pak_entry("a.mdl", 12, 1) + pak_entry(std::string(56, 'n'), 12, 1, false),
		    "bad PAK directory: the name of entry 2 has no end" },
		{ pak_entry("a.mdl", 900, 101),
		    "bad PAK directory: entry 1 lies outside the archive" },
		{ pak_entry("a.mdl", 0xFFFFFFFF, 2),
		    "bad PAK directory: entry 1 lies outside the archive" },
		{ pak_entry("a.mdl", 1, 0xFFFFFFFF),
		    "bad PAK directory: entry 1 lies outside the archive" },
	};
	// This `directory` hides the outer string only inside the loop; `read` still fills the outer
	// one, which it captured.
	for (const auto &[directory, message] : bad) {
		EXPECT_FALSE(read(directory, 1000));
		EXPECT_EQ(error, message);
	}
}

// Formats fall into three groups: those with a flags field that can be read, those that are
// recognised but have no such field, and bytes that are no model. The format's name is expected
// even where the version is wrong or the header is cut, as long as the identifier is whole.
TEST(ModelFormats, EachIsToldByItsFirstBytesAndVersion)
{
	const std::string md3 = md3_model(0x11), iqm = iqm_model(0x22), iqm1 = iqm_model(0x33, 1);
	// An MD3 header takes 108 bytes and an IQM header 124, so the cuts at 107 and 123 lack one
	// byte. Ten bytes of the IQM magic are too short, as the rest could still follow, but
	// "INTErnal" departs from it after "INTE" and is no model. An empty `format` means that the
	// name is not checked.
	const struct {
		std::string what, bytes;
		header_problem problem;
		const char *format;
		uint32_t flags;
	} cases[] = {
		{ "an MD3", md3, header_problem::NONE, "IDP3", 0x11 },
		{ "an IQM of version 2", iqm, header_problem::NONE, "INTERQUAKEMODEL", 0x22 },
		{ "an IQM of version 1", iqm1, header_problem::NONE, "INTERQUAKEMODEL", 0x33 },
		{ "an MD3 of version 14", with_word(md3, 4, 14), header_problem::WRONG_VERSION,
		    "IDP3", 0 },
		{ "an IQM of version 3", with_word(iqm, 16, 3), header_problem::WRONG_VERSION,
		    "INTERQUAKEMODEL", 0 },
		{ "an MD3 cut in its header", md3.substr(0, 107), header_problem::TOO_SHORT, "IDP3",
		    0 },
		{ "an IQM cut in its header", iqm.substr(0, 123), header_problem::TOO_SHORT,
		    "INTERQUAKEMODEL", 0 },
		{ "an IQM cut in its magic", iqm.substr(0, 10), header_problem::TOO_SHORT, "", 0 },
		{ "INTE of no IQM", "INTErnal" + std::string(200, '\0'),
		    header_problem::NOT_A_MODEL, "", 0 },
		{ "an MD2", md2_model(), header_problem::NO_FLAGS_FIELD, "MD2", 0 },
		{ "IDP2 of another version", with_word(md2_model(), 4, 9),
		    header_problem::NOT_A_MODEL, "", 0 },
		{ "a DPM", dpm_model(), header_problem::NO_FLAGS_FIELD, "DPM", 0 },
		{ "a ZYM", zym_model(), header_problem::NO_FLAGS_FIELD, "ZYM", 0 },
		{ "a PSK", psk_model(), header_problem::NO_FLAGS_FIELD, "PSK", 0 },
		{ "an MD5mesh", md5mesh_text(), header_problem::NO_FLAGS_FIELD, "MD5mesh", 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A new header for each case, so that a format or flags left by the case before cannot
		// make this one pass.
		mdl_header header;
		ASSERT_EQ(problem_of(c.bytes, &header), c.problem);
		if (c.problem == header_problem::NONE) {
			EXPECT_STREQ(header.format, c.format);
			EXPECT_EQ(header.flags, c.flags);
			EXPECT_FALSE(header.known->alias);
			// An empty string is the answer that nothing is refused; the size is needed because
			// the parts named in the header are held against it.
			EXPECT_EQ(layout_refusal(header, static_cast<long long>(c.bytes.size())),
			    "");
		} else if (*c.format != '\0') {
			EXPECT_STREQ(header.format, c.format);
		}
	}
}

// Each case changes one word of a good MD3: the counts of frames, tags and surfaces at 76, 80 and
// 84, or the places of frames, surfaces and end at 92, 100 and 104. The header still reads without
// a problem each time; only md3_outside sees that a part leaves the file.
TEST(ModelFormats, AnMd3sPartsLieInsideIt)
{
	const std::string md3 = md3_model(0);
	const long long size = static_cast<long long>(md3.size());
	mdl_header header;
	ASSERT_EQ(problem_of(md3, &header), header_problem::NONE);
	EXPECT_EQ(md3_outside(header.md3, size), "");
	// A frame takes 56 bytes, so size - 56 is the last place for the one frame and size - 55 is
	// one byte too far. The frame at 108, just after the header, ends at 164, which is where the
	// tags and surfaces are said to be.
	const struct {
		std::size_t field;
		uint32_t value;
		const char *outside;
	} cases[] = {
		{ 92, static_cast<uint32_t>(size - 55), "its frames at " },  // a frame past the end
		{ 92, static_cast<uint32_t>(size - 56), "" },
		{ 92, 0xFFFFFFFF, "its frames at -1" },
		{ 76, 0xFFFFFFFF, "its frames at 108" },  // a negative count
		{ 80, 3, "its tags at 164" },
		{ 84, 0xFFFFFFFF, "its surfaces at 164" },
		{ 100, static_cast<uint32_t>(size + 1), "its surfaces at " },
		{ 104, static_cast<uint32_t>(size + 1), "its end at " },
		{ 104, static_cast<uint32_t>(size), "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.field) + "=" + std::to_string(c.value));
		ASSERT_EQ(problem_of(with_word(md3, c.field, c.value), &header),
		    header_problem::NONE);
		// A search backwards from position 0 can match only at the start, so this asks whether the
		// message begins with `outside`. An empty `outside` matches any message, and so the next
		// check demands that the message be empty exactly when none is expected.
		EXPECT_EQ(md3_outside(header.md3, size).rfind(c.outside, 0), 0u)
		    << md3_outside(header.md3, size);
		EXPECT_EQ(md3_outside(header.md3, size).empty(), *c.outside == '\0');
	}
	// A negative count of tags is refused even where no frame multiplies it.
	ASSERT_EQ(problem_of(with_word(with_word(md3, 76, 0), 80, 0x80000000), &header),
	    header_problem::NONE);
	// Tags are kept once for each frame, so with no frames the table's size is 0 times the count,
	// which would fit anywhere. The sign of the count, here the lowest int32, must be checked by
	// itself.
	EXPECT_EQ(md3_outside(header.md3, size), "its tags at 164");
}

// A field of four bytes may be written when it lies inside its member, clear of the directory, and
// in no other member. The ranges are sorted once after the last one is added and before the first
// question, and that order must be kept.
TEST(PakField, AFieldIsWrittenOnlyWhereItIsItsMembersAlone)
{
	// Members at 12 (100 bytes) and 112 (200 bytes), a directory at 312;
	// one more that overlaps the second, and one cut short.
	const auto member = [](uint32_t offset, uint32_t length) {
		return pak_member{ "m.mdl", offset, length };
	};
	pak_ranges ranges;
	for (const pak_member &m : { member(12, 100), member(112, 200), member(200, 100) })
		add_pak_range(&ranges, m);
	sort_pak_ranges(&ranges);
	// With the flags at 76, the first member's field is at 88 to 92: a directory at 90 cuts into
	// it and one at 92 only touches it. In the member at 112, a field at 136 is at 248 to 252,
	// inside the member that runs from 200 to 300, while its flags at 188 to 192 end before that
	// one begins.
	const struct {
		pak_member member;
		uint32_t directory_offset, directory_length;
		long long field;
		const char *refusal;
	} cases[] = {
		{ member(12, 100), 312, 64, FLAG_OFFSET, nullptr },
		{ member(12, 83), 312, 64, FLAG_OFFSET, "too short to be a model" },
		{ member(12, 100), 312, 64, 136, "its flags field lies outside the member" },
		{ member(12, 100), 312, 64, 96, nullptr },  // its last four bytes
		{ member(12, 100), 312, 64, 97, "its flags field lies outside the member" },
		{ member(12, 100), 60, 64, FLAG_OFFSET,
		    "its flags field lies inside the archive's directory" },
		{ member(12, 100), 90, 64, FLAG_OFFSET,
		    "its flags field lies inside the archive's directory" },
		{ member(12, 100), 92, 64, FLAG_OFFSET, nullptr },  // the directory just after
		{ member(112, 200), 312, 64, 136, "its flags field lies inside another member" },
		{ member(112, 200), 312, 64, FLAG_OFFSET, nullptr },
	};
	for (const auto &c : cases) {
		const char *refusal = pak_field_refusal(c.member, c.directory_offset,
		    c.directory_length, ranges, c.field);
		// A null refusal means that the field may be written. It is turned into a word first,
		// because a std::string cannot be made from a null pointer and comparing the pointers
		// themselves would compare addresses, not text.
		EXPECT_EQ(refusal == nullptr ? std::string("written") : std::string(refusal),
		    c.refusal == nullptr ? std::string("written") : std::string(c.refusal))
		    << c.member.offset << "+" << c.field << ", the directory at "
		    << c.directory_offset;
	}
}

TEST(StudioHeader, ATextureFileHasTexturesAndNothingElse)
{
	// The starting point is a header that does count as a texture file; each change below must on
	// its own be enough to make it something else. The texture data at 404 follows two records of
	// 80 bytes from 244.
	const studio_header texture_file = { .named = false,
		.length = 1000,
		.bone_count = 0,
		.sequence_count = 0,
		.body_part_count = 0,
		.texture_count = 2,
		.texture_index = 244,
		.texture_data_index = 404 };
	EXPECT_TRUE(is_texture_file(texture_file));
	// The lambdas capture nothing, which is what lets them stand as plain function pointers in
	// this table.
	const std::pair<const char *, void (*)(studio_header *)> others[] = {
		{ "no texture", [](studio_header *h) { h->texture_count = 0; } },
		{ "a negative count", [](studio_header *h) { h->texture_count = -1; } },
		{ "a body part", [](studio_header *h) { h->body_part_count = 1; } },
		{ "a bone", [](studio_header *h) { h->bone_count = 1; } },
		{ "a sequence", [](studio_header *h) { h->sequence_count = 1; } },
		{ "a name", [](studio_header *h) { h->named = true; } },
	};
	for (const auto &[what, change] : others) {
		// A fresh copy for each change, so that the changes do not add up and hide one that has no
		// effect.
		studio_header h = texture_file;
		change(&h);
		EXPECT_FALSE(is_texture_file(h)) << what;
	}
}

// The known versions belong to the identifier: 6 goes with IDPO and 50 with RAPO, and a RAPO of
// version 6 is refused. The identifier is compared with its case, so "idpo" is no model.
TEST(MdlHeader, IdentifierVersionAndSize)
{
	// Tells the reader `size` bytes but keeps at least 84 behind the pointer, padded with zeros. A
	// header can thus be declared shorter than its buffer, as with 83 and 2 below.
	auto header_of = [](std::string bytes, size_t size, mdl_header *header) {
		bytes.resize(std::max<size_t>(bytes.size(), std::max<size_t>(size, 84)), '\0');
		return read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), size,
		    header);
	};
	mdl_header h;
	// The 8 bytes of identifier and version and the 68 of filler bring the flags to 76. Their
	// bytes 08 40 01 80 are read lowest first and give 0x80014008, with the top bit set. The
	// length given to the string keeps the zero bytes of the version.
	std::string quake = std::string("IDPO\x06\0\0\0", 8) + std::string(68, 'x') +
	    "\x08\x40\x01\x80";
	ASSERT_EQ(header_of(quake, 84, &h), header_problem::NONE);
	EXPECT_STREQ(h.format, "IDPO");
	EXPECT_EQ(h.version, 6);
	EXPECT_EQ(h.flags, 0x80014008u);
	ASSERT_EQ(header_of(std::string("RAPO\x32\0\0\0", 8), 88, &h), header_problem::NONE);
	EXPECT_STREQ(h.format, "RAPO");
	EXPECT_EQ(header_of(std::string("IDPO\x07\0\0\0", 8), 84, &h),
	    header_problem::WRONG_VERSION);
	// The version is filled in even when it is refused, so that a caller can name it.
	EXPECT_EQ(h.version, 7);
	EXPECT_EQ(header_of(std::string("RAPO\x06\0\0\0", 8), 84, &h),
	    header_problem::WRONG_VERSION);
	// The version word is 0 here, yet the answer is about the length: 83 bytes are too few before
	// the version is asked about. The RAPO of 84 bytes above, 4 short of its 88-byte header, is
	// refused for its version.
	EXPECT_EQ(header_of("IDPO", 83, &h), header_problem::TOO_SHORT);
	EXPECT_EQ(header_of("ID", 2, &h), header_problem::TOO_SHORT);
	EXPECT_EQ(header_of("IDSP", 84, &h), header_problem::NOT_A_MODEL);
	EXPECT_EQ(header_of("idpo", 84, &h), header_problem::NOT_A_MODEL);
}

}  // namespace

namespace {

// An image of `size` bytes of index 7, with index `index` at one pixel
// when it is 0 or 255.
std::string image(std::size_t size, int index = -1)
{
	std::string bytes(size, '\x07');
	// The test is for a negative number because 0 is an index that tests ask for; -1 leaves the
	// image plain. A marked image needs at least one byte, since the pixel at size / 2 is written.
	if (index >= 0)
		bytes[size / 2] = static_cast<char>(index);
	return bytes;
}

// Reads `bytes` as the program reads a file.
byte_reader reader_of(const std::string &bytes)
{
	// Holds a reference, so the string must outlive the reader. The returned count may be less
	// than what was asked for.
	return [&bytes](void *buffer, std::size_t length, long long offset) {
		// A read at or after the end gives 0 bytes, which also keeps the unsigned subtraction
		// below from wrapping.
		if (offset >= static_cast<long long>(bytes.size()))
			return 0LL;
		const std::size_t n = std::min(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, bytes.data() + offset, n);
		return static_cast<long long>(n);
	};
}

// The census of a model's bytes.
skins_problem census(const std::string &bytes, skin_census *c, long long size = -1)
{
	// A header that cannot be read comes back as READ_FAILED, a result that no test here expects,
	// so a mistake in the made bytes cannot pass for the problem looked for.
	mdl_header header;
	if (read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
		&header) != header_problem::NONE)
		return skins_problem::READ_FAILED;
	// A `size` of 0 or more stands for the model's own length where it differs from the bytes the
	// reader can reach, as for a member inside a larger archive. The default, -1, takes them all.
	return census_of_skins(header, size >= 0 ? size : static_cast<long long>(bytes.size()),
	    reader_of(bytes), c);
}

// The first image of a model's bytes, as a string, with at most `most`
// pixels.
skins_problem first_image(const std::string &bytes, std::string *image, long long most = 1 << 20)
{
	mdl_header header;
	if (read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
		&header) != header_problem::NONE)
		return skins_problem::READ_FAILED;
	std::vector<unsigned char> pixels;
	const skins_problem problem = first_skin_image(header, static_cast<long long>(bytes.size()),
	    reader_of(bytes), most, &pixels);
	// Copied after a failure as well, which lets a test check that a refused model gave no pixels
	// and replaces what an earlier call left in the caller's string.
	image->assign(pixels.begin(), pixels.end());
	return problem;
}

// Writes each place as "[skin,image]", so a list can be compared as one text. An image of -1 marks
// a skin that is not a group.
std::string names(const std::vector<skin_image> &images)
{
	std::string text;
	for (const skin_image &i : images)
		text += "[" + std::to_string(i.skin) + "," + std::to_string(i.image) + "]";
	return text;
}

// An index is looked for in each image, not in each skin: a group in which one image uses 255
// still has its other images counted as without it.
TEST(SkinCensus, SingleSkinsAndGroupsImageByImage)
{
	skin_census c;
	const std::string m = skinned_model("IDPO", 6, 0, 4, 2,
	    { { { image(8, 255) } }, { { image(8, 0), image(8), image(8, 255) }, true } });
	ASSERT_EQ(census(m, &c), skins_problem::NONE);
	// The images are skin 0 with 255, and skin 1's three: with 0, plain, and with 255. So two lack
	// 255, at [1,0] and [1,1]; three lack 0, at [0,-1], [1,1] and [1,2]; and only [1,1] lacks
	// both.
	EXPECT_EQ(c.images, 4u);
	EXPECT_EQ(c.without_255, 2u);
	EXPECT_EQ(names(c.first_without_255), "[1,0][1,1]");
	EXPECT_EQ(c.without_0, 3u);
	EXPECT_EQ(names(c.first_without_0), "[0,-1][1,1][1,2]");
	EXPECT_EQ(names(c.first_without_either), "[1,1]");
	// A mission-pack model's skins start 4 bytes later.
	ASSERT_EQ(census(skinned_model("RAPO", 50, 0, 2, 2, { { { image(4, 0) } } }, 88), &c),
	    skins_problem::NONE);
	EXPECT_EQ(c.images, 1u);
	EXPECT_EQ(c.without_0, 0u);
	// Only the first few images are named, and every one counted.
	std::vector<test_skin> many(20, test_skin{ { image(4) } });
	ASSERT_EQ(census(skinned_model("IDPO", 6, 0, 2, 2, many), &c), skins_problem::NONE);
	EXPECT_EQ(c.without_255, 20u);
	// All 20 images lack 255 and are counted, while the list of places stops at CENSUS_NAMED, so a
	// model of many skins cannot make it grow.
	EXPECT_EQ(c.first_without_255.size(), CENSUS_NAMED);
}

TEST(SkinCensus, EveryLieIsAProblemAndNoReadGoesPastTheModel)
{
	// This model has 84 bytes of header, 4 of skin type and 16 of pixels: 104 in all. Cutting it
	// to 86 ends it in the middle of the skin type, and dropping the last byte leaves 15 pixels of
	// 16.
	const std::string good = skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } });
	// The last arguments of skinned_model set the header's length and a count of skins that need
	// not agree with the skins given. The groups made by hand announce one skin, then append a
	// type of 1 and the count of images. 0x7FFFFFFF squared, cut to 32 bits, is 1, so the four
	// bytes appended in the last case would be enough for an image if the product were not made in
	// more bits.
	const struct {
		std::string bytes;
		long long size;
		skins_problem problem;
	} cases[] = {
		{ skinned_model("IDPO", 6, 0, 4, 4, {}), -1, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, -3), -1, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 0, 4, { { { "" } } }), -1, skins_problem::BAD_SIZE },
		{ skinned_model("IDPO", 6, 0, 4, -1, { { { "" } } }), -1, skins_problem::BAD_SIZE },
		// More skins than the model holds, or an image cut short.
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }, 84, 2), -1,
		    skins_problem::PAST_END },
		{ good.substr(0, good.size() - 1), -1, skins_problem::PAST_END },
		{ good.substr(0, 86), -1, skins_problem::PAST_END },
		// The model's own size (a member's) ends before its file does.
		{ good, static_cast<long long>(good.size()) - 1, skins_problem::PAST_END },
		// Groups of no image, of a negative count, of more than can be.
		{ skinned_model("IDPO", 6, 0, 4, 4, { { {}, true } }), -1,
		    skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(-5),
		    -1, skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(0x7FFFFFFF),
		    -1, skins_problem::PAST_END },
		// Sizes whose product runs past any file.
		{ skinned_model("IDPO", 6, 0, 0x7FFFFFFF, 0x7FFFFFFF, { { { "" } } }), -1,
		    skins_problem::PAST_END },
		{ skinned_model("IDPO", 6, 0, 0x7FFFFFFF, 0x7FFFFFFF, { { { "" } } }) +
			little_endian(1),
		    -1, skins_problem::PAST_END },
	};
	for (const auto &c : cases) {
		skin_census result;
		EXPECT_EQ(census(c.bytes, &result, c.size), c.problem)
		    << testing::PrintToString(c.bytes);
	}
}

// Takes the first image alone, so a later skin does not matter. The caller's limit on pixels is
// checked as a problem of size, before the image is accepted.
TEST(FirstSkinImage, OfASkinOrOfAGroupAndNothingPastTheModel)
{
	std::string got;
	ASSERT_EQ(first_image(skinned_model("IDPO", 6, 0, 4, 2,
				  { { { image(8, 255) } }, { { image(8, 0) } } }),
		      &got),
	    skins_problem::NONE);
	EXPECT_EQ(got, image(8, 255));
	// A group's first image comes after the intervals of all of them.
	ASSERT_EQ(first_image(skinned_model("IDPO", 6, 0, 2, 2,
				  { { { image(4, 0), image(4, 255) }, true } }),
		      &got),
	    skins_problem::NONE);
	// The group has its type, its count and two intervals of 4 bytes each, so its first image
	// starts 16 bytes into the skin. Reading it too early would give bytes of the intervals.
	EXPECT_EQ(got, image(4, 0));
	// 4 by 4 is 16 pixels, one more than the limit of 15. A whole model of this kind takes 104
	// bytes, so the cut at 99 leaves 11 of the 16 pixels.
	const struct {
		std::string bytes;
		long long most;
		skins_problem problem;
	} cases[] = {
		{ skinned_model("IDPO", 6, 0, 4, 4, {}), 1 << 20, skins_problem::NO_SKIN },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }), 15,
		    skins_problem::BAD_SIZE },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { { image(16) } } }).substr(0, 99), 1 << 20,
		    skins_problem::PAST_END },
		{ skinned_model("IDPO", 6, 0, 4, 4, { { {}, true } }), 1 << 20,
		    skins_problem::BAD_GROUP },
		{ skinned_model("IDPO", 6, 0, 4, 4, {}, 84, 1) + little_endian(1) +
			little_endian(0x7FFFFFFF),
		    1 << 20, skins_problem::PAST_END },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(first_image(c.bytes, &got, c.most), c.problem)
		    << testing::PrintToString(c.bytes);
		// `got` still held the pixels of the last good model when the loop began, so an empty
		// string shows that a failed call leaves nothing behind.
		EXPECT_EQ(got, "");
	}
}

}  // namespace

namespace {

// The pointer reaches into `s` itself and is good only while that string lives and is not changed.
const unsigned char *bytes_of(const std::string &s)
{
	return reinterpret_cast<const unsigned char *>(s.data());
}

// Reads `bytes` at offsets of the whole file.
byte_reader bytes_reader(const std::string &bytes)
{
	// Unlike reader_of, this one answers -1 for an offset outside the file, while an offset
	// exactly at the end gives 0 bytes. The return type is written out because the two returns
	// have different types. The string is held by reference and must outlive the reader.
	return [&bytes](void *buffer, std::size_t length, long long offset) -> long long {
		if (offset < 0 || offset > static_cast<long long>(bytes.size()))
			return -1;
		const std::size_t n = std::min(length,
		    bytes.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, bytes.data() + offset, n);
		return static_cast<long long>(n);
	};
}

// What find_zip_directory says of a whole file: "at OFFSET, SIZE bytes, N
// entries", "none", or its error.
std::string directory_of(const std::string &file)
{
	zip_directory d;
	std::string error;
	// Only the end of the file is handed over, at most ZIP_END_SEARCH bytes, together with the
	// size of the whole. Anything further forward, such as a zip64 record, has to come through the
	// reader.
	const std::size_t tail = std::min(file.size(), ZIP_END_SEARCH);
	switch (find_zip_directory(bytes_of(file) + file.size() - tail, tail,
	    static_cast<long long>(file.size()), bytes_reader(file), &d, &error)) {
	case zip_end::NONE:
		return "none";
	case zip_end::BROKEN:
		return error;
	case zip_end::FOUND:
		break;
	}
	return "at " + std::to_string(d.offset) + ", " + std::to_string(d.size) + " bytes, " +
	    std::to_string(d.entries) + " entries";
}

// A zip64 end record and its locator, for a directory at `offset` of
// `size` bytes and `entries` entries, the zip64 record written at
// `record_at`; then an end record that says 0xFFFF and 0xFFFFFFFF.
std::string zip64_end(uint64_t record_at, uint64_t offset, uint64_t size, uint64_t entries)
{
	// The 64-bit fields are written as two 32-bit halves, the low one first.
	const auto wide = [](uint64_t v) {
		return little_endian(static_cast<uint32_t>(v)) +
		    little_endian(static_cast<uint32_t>(v >> 32));
	};
	// The zip64 record takes 56 bytes, and its size field says 44, since it leaves out the
	// signature and itself, 12 bytes. The locator takes the next 20, and the plain end record the
	// last 22. Its 0xFFFF counts and 0xFFFFFFFF size and offset send the reader to the zip64
	// record.
	return little_endian(0x06064b50) + wide(44) + little_endian_16bit(45) +
	    little_endian_16bit(45) + little_endian(0) + little_endian(0) + wide(entries) +
	    wide(entries) + wide(size) + wide(offset) + little_endian(0x07064b50) +
	    little_endian(0) + wide(record_at) + little_endian(1) + little_endian(0x06054b50) +
	    little_endian(0) + little_endian_16bit(0xFFFF) + little_endian_16bit(0xFFFF) +
	    little_endian(0xFFFFFFFF) + little_endian(0xFFFFFFFF) + little_endian_16bit(0);
}

// An end record counts only if its comment reaches exactly to the end of the file. Its disk
// numbers, counts and the directory's place are then checked, and where its fields are full the
// zip64 record is looked for.
TEST(ZipDirectory, TheLastEndRecordThatEndsTheFile)
{
	const std::string data = model("IDPO", 6, 8, 100);
	const std::string good = zip_of(parts(data));
	// The member is stored as it is, so it takes a local header of 30 bytes, a name of 11 and the
	// data; its directory entry takes 46 and the name again. The directory starts where the member
	// ends.
	const std::size_t local = 30 + 11 + data.size(), central = 46 + 11;
	const std::string found = "at " + std::to_string(local) + ", " + std::to_string(central) +
	    " bytes, 1 entries";
	EXPECT_EQ(directory_of(good), found);
	// A comment that holds something like an end record: the one read is
	// the last whose comment ends the file.
	EXPECT_EQ(directory_of(zip_of(
		      parts(data, [](zip_parts &p) { p.comment = "PK\x05\x06 no record here"; }))),
	    found);
	// The archive has no comment, so its end record is the last 22 bytes. Splitting there lets the
	// cases change one field or put other records between.
	const std::string body = good.substr(0, good.size() - 22);
	const std::string end = good.substr(good.size() - 22);
	// In the end record, the disk number is at 4, the entries on this disk at 8, all entries at
	// 10, and the directory's offset at 16. An offset one too high makes the directory run one
	// byte into the end record. Dropping the first 56 bytes of the zip64 end leaves a locator that
	// points at itself. In the last case the total count reads 0xFFFF, but only filler stands
	// where a locator would be.
	const std::pair<std::string, std::string> cases[] = {
		{ "", "none" },
		{ "PK\x05\x06", "none" },
		{ body, "none" },
		{ good.substr(0, good.size() - 1), "none" },
		// A comment length that runs past the file.
		{ good.substr(0, good.size() - 2) + little_endian_16bit(1), "none" },
		// Another disk, or counts that disagree.
		{ body + end.substr(0, 4) + little_endian_16bit(1) + end.substr(6),
		    "broken zip archive: its counts disagree" },
		{ body + end.substr(0, 8) + little_endian_16bit(2) + end.substr(10),
		    "broken zip archive: its counts disagree" },
		// A directory that lies past the end record.
		{ body + end.substr(0, 16) + little_endian(static_cast<uint32_t>(local + 1)) +
			end.substr(20),
		    "broken zip archive: its central directory lies outside the archive" },
		// zip64: the record found through its locator, with 64-bit fields.
		{ body + zip64_end(body.size(), local, central, 1), found },
		{ body + zip64_end(body.size() + 1, local, central, 1),
		    "broken zip archive: its zip64 end record lies outside the archive" },
		{ body + zip64_end(body.size(), local, central + 1000, 1),
		    "broken zip archive: its central directory lies outside the archive" },
		{ body + zip64_end(body.size(), local, central, 1).substr(56),
		    "broken zip archive: its zip64 end record lies outside the archive" },
		{ std::string(40, 'x') + end.substr(0, 10) + little_endian(0xFFFFFFFF) +
			end.substr(14),
		    "broken zip archive: its zip64 end record is missing" },
	};
	for (const auto &[file, said] : cases)
		EXPECT_EQ(directory_of(file), said) << testing::PrintToString(file);
}

// First how much of an entry must be at hand, then its fields, then the zip64 field with the true
// sizes. zip_entry_size gives the whole length once it can, 0 when more bytes are needed, and -1
// when no entry begins there.
TEST(ZipEntry, ItsFieldsTheZip64FieldAndItsLimits)
{
	const std::string data = model("IDPO", 6, 8, 100);
	const std::string good = zip_of(parts(data));
	const std::size_t local = 30 + 11 + data.size();
	const std::string plain = good.substr(local, 46 + 11);
	std::string entry = plain;
	std::string error;
	// Fewer bytes than the entry: not yet; bytes of no entry: an error.
	EXPECT_EQ(zip_entry_size(bytes_of(entry), 45, &error), 0);
	// 50 bytes hold the fixed 46 but not the whole name, so the answer is still 0; the 57 bytes of
	// 46 + 11 are enough.
	EXPECT_EQ(zip_entry_size(bytes_of(entry), 50, &error), 0);
	EXPECT_EQ(zip_entry_size(bytes_of(entry), entry.size(), &error), 57);
	// The archive begins with a local header, whose signature is not that of a directory entry.
	EXPECT_EQ(zip_entry_size(bytes_of(good), good.size(), &error), -1);
	EXPECT_EQ(error,
	    "broken zip archive: its central directory holds no entry where one should be");

	const long long size = static_cast<long long>(good.size());
	zip_member m;
	ASSERT_TRUE(read_zip_entry(bytes_of(entry), entry.size(), size, &m, &error)) << error;
	EXPECT_EQ(m.name, "progs/a.mdl");
	EXPECT_EQ(m.method, ZIP_STORED);
	EXPECT_EQ(m.compressed, data.size());
	EXPECT_EQ(m.uncompressed, data.size());
	EXPECT_EQ(m.local_offset, 0u);

	// Sizes and offset of 0xFFFFFFFF are in the zip64 field, in its order.
	const auto with_zip64 = [&](const std::string &field) {
		// Puts 0xFFFFFFFF over the two sizes at 20 and 24 and the new length of the extra data at
		// 30: 4 bytes of field header plus the field. The entry has no comment, so extra data
		// appended after the name stands where it belongs.
		std::string e = plain.substr(0, 20) + little_endian(0xFFFFFFFF) +
		    little_endian(0xFFFFFFFF) + plain.substr(28, 2) +
		    little_endian_16bit(static_cast<uint16_t>(4 + field.size())) + plain.substr(32);
		return e + little_endian_16bit(1) +
		    little_endian_16bit(static_cast<uint16_t>(field.size())) + field;
	};
	// The zip64 field has the uncompressed size first and the compressed one after it, 8 bytes
	// each. The offset is not full in the entry, so it is not in the field either.
	const std::string sizes = little_endian(100) + little_endian(0) + little_endian(100) +
	    little_endian(0);
	entry = with_zip64(sizes);
	ASSERT_TRUE(read_zip_entry(bytes_of(entry), entry.size(), size, &m, &error)) << error;
	EXPECT_EQ(m.compressed, 100u);
	EXPECT_EQ(m.uncompressed, 100u);
	// 12 bytes hold the first size and half of the second. The field's own length says 12 as well,
	// so it is the missing value that is noticed and not a wrong length.
	entry = with_zip64(sizes.substr(0, 12));
	EXPECT_FALSE(read_zip_entry(bytes_of(entry), entry.size(), size, &m, &error));
	EXPECT_EQ(error, "broken zip archive: an entry's zip64 field is cut short");
	entry = with_zip64(sizes);
	// The entry's lengths add up to 2 bytes more than are handed over, so it must be refused
	// before its end is read.
	EXPECT_FALSE(read_zip_entry(bytes_of(entry), entry.size() - 2, size, &m, &error));
	EXPECT_EQ(error, "broken zip archive: an entry is longer than the directory");
	// The compressed size becomes 100 + 2^32. Read as 32 bits it would be the valid 100 again, so
	// this also shows that the high half counts.
	entry = with_zip64(sizes.substr(0, 8) + little_endian(100) + little_endian(1));
	EXPECT_FALSE(read_zip_entry(bytes_of(entry), entry.size(), size, &m, &error));
	EXPECT_EQ(error, "broken zip archive: a member runs past the end of the archive");
}

// The local header repeats the method, sizes and name of the directory's entry. Disagreement in
// one of them is refused, except for sizes of 0 or 0xFFFFFFFF, which say that the true ones are
// elsewhere.
TEST(ZipLocalHeader, AgreesWithTheDirectoryOrIsRefused)
{
	const std::string data = model("IDPO", 6, 8, 100);
	const std::string good = zip_of(parts(data));
	EXPECT_TRUE(starts_as_zip(bytes_of(good), good.size()));
	EXPECT_FALSE(starts_as_zip(bytes_of(good), 3));
	EXPECT_FALSE(starts_as_zip(bytes_of(data), data.size()));
	const std::string entry = good.substr(30 + 11 + data.size(), 46 + 11);
	zip_member m;
	std::string error;
	ASSERT_TRUE(read_zip_entry(bytes_of(entry), entry.size(),
	    static_cast<long long>(good.size()), &m, &error));
	// The 30 fixed bytes and the name of 11; this length is known from the fixed part, so a caller
	// can learn from it how much to read for the check.
	EXPECT_EQ(zip_local_header_size(bytes_of(good)), 41u);
	uint64_t header_size = 0;
	EXPECT_TRUE(check_zip_local_header(bytes_of(good), 41, m, &header_size, &error));
	EXPECT_EQ(header_size, 41u);
	// Sizes of 0 (a data descriptor follows) or 0xFFFFFFFF (zip64) agree.
	for (uint32_t size : { 0u, 0xFFFFFFFFu }) {
		// The sizes are at 18 and 22. The 15 bytes from 26 on are the lengths of name and extra
		// data, 2 each, and the 11 of the name, which makes 41 again.
		const std::string local = good.substr(0, 18) + little_endian(size) +
		    little_endian(size) + good.substr(26, 15);
		EXPECT_TRUE(check_zip_local_header(bytes_of(local), 41, m, &header_size, &error));
	}
	// Each header departs from the good one in a single respect: the signature's last byte, method
	// 8 in place of stored, a compressed size of 99, another name of the same length, or the last
	// byte of the name missing.
	const std::string disagreeing[] = {
		"PK\x03\x05" + good.substr(4, 37),  // no signature
		good.substr(0, 8) + little_endian_16bit(8) + good.substr(10, 31),  // the method
		good.substr(0, 18) + little_endian(99) + good.substr(22, 19),  // a size
		good.substr(0, 30) + "progs/b.mdl",  // the name
		good.substr(0, 40),  // cut short
	};
	for (const std::string &local : disagreeing) {
		EXPECT_FALSE(
		    check_zip_local_header(bytes_of(local), local.size(), m, &header_size, &error))
		    << testing::PrintToString(local);
		EXPECT_EQ(error, "its local header disagrees with the directory");
	}
}

}  // namespace

namespace {

// The central entry of the one member of zip_of(parts(data)).
std::string only_entry(const std::string &archive, std::size_t data_size)
{
	// Holds only for a member with a name of 11 bytes and no extra data or comment, as parts()
	// makes it here.
	return archive.substr(30 + 11 + data_size, 46 + 11);
}

// The new values come in the order CRC, compressed size, uncompressed size, offset. The entry is
// copied and only these fields are replaced; they move into a zip64 field when they do not fit or
// when they were there before.
TEST(ZipRecords, AnEntryKeepsItsBytesButForItsNewValues)
{
	const std::string data = model("IDPO", 6, 8, 100);
	const std::string entry = only_entry(zip_of(parts(data)), data.size());
	std::string out;
	ASSERT_TRUE(
	    append_zip_entry(&out, bytes_of(entry), entry.size(), { 0x12345678, 90, 100, 7 }));
	// The fields are at 16, 20 and 42. The uncompressed size at 24 is not replaced because it
	// stays 100.
	std::string expected = entry;
	expected.replace(16, 4, little_endian(0x12345678));
	expected.replace(20, 4, little_endian(90));
	expected.replace(42, 4, little_endian(7));
	EXPECT_EQ(out, expected);

	// An offset past 4 GiB goes into a zip64 field, added after the others.
	out.clear();
	ASSERT_TRUE(
	    append_zip_entry(&out, bytes_of(entry), entry.size(), { 1, 100, 100, 0x123456789ull }));
	zip_member m;
	std::string error;
	// The archive is said to be 2^40 bytes long, so that a member at 0x123456789, past 4 GiB, lies
	// inside it.
	ASSERT_TRUE(read_zip_entry(bytes_of(out), out.size(), 1LL << 40, &m, &error)) << error;
	EXPECT_EQ(m.local_offset, 0x123456789ull);
	EXPECT_EQ(m.compressed, 100u);
	EXPECT_EQ(out.substr(42, 4), little_endian(0xFFFFFFFF));
	// The field holds the one value that needs it: 4 bytes of header and 8 of offset. The sizes
	// stay in their 32-bit places.
	EXPECT_EQ(out.size(), entry.size() + 4 + 8);

	// An entry that kept a value in its zip64 field keeps it there, whatever
	// it now is, and its other extra fields as they were.
	const std::string other_field = little_endian_16bit(0xCAFE) + little_endian_16bit(2) + "ab";
	// The extra data takes 18 bytes: 6 for the other field, and 4 + 8 for a zip64 field that holds
	// the compressed size alone, since only the word at 20 is full.
	std::string wide = entry.substr(0, 20) + little_endian(0xFFFFFFFF) + entry.substr(24, 6) +
	    little_endian_16bit(static_cast<uint16_t>(other_field.size() + 12)) + entry.substr(32);
	wide += other_field + little_endian_16bit(1) + little_endian_16bit(8) + little_endian(100) +
	    little_endian(0);
	out.clear();
	// 95 would fit into 32 bits, but it is expected in the zip64 field, with the word at 20 still
	// full. The entry then keeps its length, as the last check here shows.
	ASSERT_TRUE(append_zip_entry(&out, bytes_of(wide), wide.size(), { 2, 95, 100, 0 }));
	ASSERT_TRUE(read_zip_entry(bytes_of(out), out.size(), 1000, &m, &error)) << error;
	EXPECT_EQ(m.compressed, 95u);
	EXPECT_EQ(out.substr(20, 4), little_endian(0xFFFFFFFF));
	EXPECT_EQ(out.substr(46 + 11, other_field.size()), other_field);
	EXPECT_EQ(out.size(), wide.size());
}

// When a header defers its CRC and sizes to a data descriptor, the new values must not be written
// into it, or it would contradict what it says of itself. Without that flag they go in at 14, 18
// and 22.
TEST(ZipRecords, ALocalHeaderLeavesToItsDescriptorWhatItLeftThere)
{
	const std::string data = model("IDPO", 6, 8, 100);
	const std::string header = zip_of(parts(data)).substr(0, 30 + 11);
	std::string out;
	ASSERT_TRUE(append_zip_local_header(&out, header, { 0xABCD, 77, 100, 0 }));
	EXPECT_EQ(out.substr(14, 4), little_endian(0xABCD));
	EXPECT_EQ(out.substr(18, 4), little_endian(77));
	EXPECT_EQ(out.substr(22, 4), little_endian(100));
	// A data descriptor follows: the zeros stay.
	std::string deferred = header;
	// The flags are at 6. The 12 bytes from 14 on are the CRC and both sizes, zeros while a
	// descriptor has them.
	deferred.replace(6, 2, little_endian_16bit(ZIP_DESCRIPTOR));
	deferred.replace(14, 12, std::string(12, '\0'));
	out.clear();
	ASSERT_TRUE(append_zip_local_header(&out, deferred, { 0xABCD, 77, 100, 0 }));
	EXPECT_EQ(out, deferred);
}

// A zip archive that lies in the virtual bytes of `tail` at its end, after
// `gap` zero bytes: large offsets without large files.
struct sparse_archive {
	// The number of zero bytes before `tail`. They are never stored, only given out by the reader
	// and counted in size().
	uint64_t gap;
	std::string tail;
	long long size() const { return static_cast<long long>(gap + tail.size()); }
	byte_reader reader() const
	{
		// Captures the archive by its address, so the archive must outlive the readers made from
		// it. A read may start in the gap and end in the tail, since each byte is looked up by
		// itself.
		return [this](void *buffer, std::size_t length, long long offset) -> long long {
			if (offset < 0 || offset > size())
				return -1;
			const std::size_t n = static_cast<std::size_t>(
			    std::min<long long>(static_cast<long long>(length), size() - offset));
			unsigned char *out = static_cast<unsigned char *>(buffer);
			for (std::size_t i = 0; i < n; i++) {
				const uint64_t at = static_cast<uint64_t>(offset) + i;
				out[i] = at < gap ? 0 : static_cast<unsigned char>(tail[at - gap]);
			}
			return static_cast<long long>(n);
		};
	}
};

// Two stored members, at `gap` and after it, and their directory.
std::string two_members_at(uint64_t gap, const std::string &a, const std::string &b)
{
	// A local header is 30 bytes and the name; the CRC is worked out from the data, so that the
	// member is a true one. The sizes are in the header, with no descriptor.
	const auto local = [](const std::string &name, const std::string &data) {
		return little_endian(0x04034b50) + little_endian_16bit(20) +
		    little_endian_16bit(0) + little_endian_16bit(0) + little_endian(0) +
		    little_endian(static_cast<uint32_t>(crc32_of(0, data.data(), data.size()))) +
		    little_endian(static_cast<uint32_t>(data.size())) +
		    little_endian(static_cast<uint32_t>(data.size())) +
		    little_endian_16bit(static_cast<uint16_t>(name.size())) +
		    little_endian_16bit(0) + name + data;
	};
	// `at` is cut to 32 bits, so the members must start below 4 GiB. The caller's gap leaves room
	// for that.
	const auto central = [](const std::string &name, const std::string &data, uint64_t at) {
		return little_endian(0x02014b50) + little_endian_16bit(20) +
		    little_endian_16bit(20) + little_endian_16bit(0) + little_endian_16bit(0) +
		    little_endian(0) +
		    little_endian(static_cast<uint32_t>(crc32_of(0, data.data(), data.size()))) +
		    little_endian(static_cast<uint32_t>(data.size())) +
		    little_endian(static_cast<uint32_t>(data.size())) +
		    little_endian_16bit(static_cast<uint16_t>(name.size())) +
		    little_endian_16bit(0) + little_endian_16bit(0) + little_endian_16bit(0) +
		    little_endian_16bit(0) + little_endian(0) +
		    little_endian(static_cast<uint32_t>(at)) + name;
	};
	// The second member starts where the first ends, and its directory entry must say so: gap +
	// first.size().
	const std::string first = local("a.mdl", a), second = local("b.mdl", b);
	const std::string directory = central("a.mdl", a, gap) +
	    central("b.mdl", b, gap + first.size());
	return first + second + directory + little_endian(0x06054b50) + little_endian(0) +
	    little_endian_16bit(2) + little_endian_16bit(2) +
	    little_endian(static_cast<uint32_t>(directory.size())) +
	    little_endian(static_cast<uint32_t>(gap + first.size() + second.size())) +
	    little_endian_16bit(0);
}

TEST(ZipRewrite, AMemberThatGrowsPastTheZip64LimitsMakesTheArchiveZip64)
{
	// The members start just under 4 GiB; the first grows by 1 KiB, and
	// what follows it moves past what 32 bits hold.
	const std::string a = model("IDPO", 6, 8, 200), b = model("IDPO", 6, 1, 200);
	// 600 bytes below the 32-bit limit leave room for both members and the start of the directory,
	// so the archive to be rewritten is still a plain zip. The first member's header and the added
	// 1024 bytes alone take 1059, which carries what follows across the limit.
	sparse_archive archive = { 0xFFFFFFFFull - 600, "" };
	archive.tail = two_members_at(archive.gap, a, b);
	zip_plan plan;
	std::string error;
	std::vector<std::string> refused;
	// Planning only reads: the first callback chooses the members to change, and the second is
	// told of those that cannot be. The new CRC and size are filled into the plan afterwards, and
	// must be there before it is written.
	ASSERT_TRUE(plan_zip_rewrite(
	    archive.reader(), archive.size(), [](const zip_member &m) { return m.name == "a.mdl"; },
	    [&](const zip_member &m, const std::string &why) {
		    refused.push_back(std::string(m.name) + ": " + why);
	    },
	    &plan, &error))
	    << error;
	ASSERT_EQ(plan.changes.size(), 1u);
	EXPECT_TRUE(refused.empty());
	zip_change &c = plan.changes[0];
	EXPECT_EQ(c.local_offset, archive.gap);
	// The data starts after 30 bytes of header and the 5 of "a.mdl".
	EXPECT_EQ(c.data_offset, archive.gap + 30 + 5);
	c.new_crc = 0x5555;
	c.new_compressed = a.size() + 1024;
	// The new archive, but for its copied start, which is counted.
	std::string made;
	uint64_t copied = 0;
	zip_sink sink;
	// Collects what is written in order, so `made` is the new archive from the gap on. Returning
	// true tells the writer to go on.
	sink.write = [&](const void *bytes, std::size_t size) {
		made.append(static_cast<const char *>(bytes), size);
		return true;
	};
	// A range that lies wholly in the gap is counted and not built, which spares the test nearly 4
	// GiB of zeros. Other ranges are read from the old archive and written like the rest.
	sink.copy = [&](uint64_t offset, uint64_t length) {
		if (offset + length <= archive.gap) {
			copied += length;
			return true;
		}
		std::string bytes(length, '\0');
		archive.reader()(bytes.data(), length, static_cast<long long>(offset));
		return sink.write(bytes.data(), bytes.size());
	};
	// Called for the data of change `k`, an index into plan.changes. It must write exactly
	// new_compressed bytes, as the headers and later offsets are made from that number.
	sink.member_data = [&](std::size_t k) {
		EXPECT_EQ(k, 0u);
		return sink.write(std::string(a.size() + 1024, 'x').data(), a.size() + 1024);
	};
	ASSERT_TRUE(write_zip_rewrite(plan, archive.reader(), sink, &error)) << error;
	// All that stands before the first changed member was copied, once and no more.
	EXPECT_EQ(copied, archive.gap);
	// Read back as a zip reader would.
	const sparse_archive now = { archive.gap, made };
	zip_directory d;
	const std::size_t tail = std::min(made.size(), ZIP_END_SEARCH);
	ASSERT_EQ(find_zip_directory(bytes_of(made) + made.size() - tail, tail, now.size(),
		      now.reader(), &d, &error),
	    zip_end::FOUND)
	    << error;
	EXPECT_TRUE(d.zip64);
	EXPECT_EQ(d.entries, 2u);
	EXPECT_GT(d.offset, 0xFFFFFFFFull);
	std::vector<zip_member> members;
	std::vector<std::string> names;
	ASSERT_TRUE(for_each_zip_entry(
	    now.reader(), d, now.size(),
	    [&](const zip_member &m, const unsigned char *, std::size_t) {
		    names.emplace_back(m.name);
		    members.push_back(m);
		    return true;
	    },
	    &error))
	    << error;
	ASSERT_EQ(members.size(), 2u);
	EXPECT_EQ(members[0].crc, 0x5555u);
	EXPECT_EQ(members[0].compressed, a.size() + 1024);
	EXPECT_EQ(members[0].local_offset, archive.gap);
	// The second member moved by exactly the 1024 bytes that the first one grew, so its offset no
	// longer fits into 32 bits and has to come from its zip64 field.
	EXPECT_EQ(members[1].local_offset, archive.gap + 30 + 5 + a.size() + 1024);
	EXPECT_GT(members[1].local_offset, 0xFFFFFFFFull);
	// The member that stayed is where its entry says, its bytes as they were.
	const uint64_t at = members[1].local_offset - archive.gap;
	// In the old tail, the second member's local header starts right after the first member's 35
	// bytes of header and name and its data. Header, name and data are compared together.
	EXPECT_EQ(made.substr(at, 30 + 5 + b.size()),
	    archive.tail.substr(30 + 5 + a.size(), 30 + 5 + b.size()));
}

}  // namespace

namespace {

// The int32 at `at` of `bytes`.
int32_t int_at(const std::string &bytes, std::size_t at)
{
	// flags_at adds the 76 of the flags field to the place it is given, so that is taken off
	// first. The arithmetic is unsigned: for a field at 60 it wraps below zero and comes back to
	// 60.
	return static_cast<int32_t>(flags_at(bytes, at - 76));
}

// The shape of a model's bytes, or its error.
bool shape_of(const std::string &bytes, model_shape *shape, std::string *error)
{
	mdl_header header;
	if (read_mdl_header(bytes_of(bytes), bytes.size(), &header) != header_problem::NONE) {
		*error = "no header";
		// A text of its own, so that a failure to read the header is not mistaken for one of
		// read_model_shape's errors.
		return false;
	}
	return read_model_shape(header, static_cast<long long>(bytes.size()), reader_of(bytes),
	    shape, error);
}

// Checks the shape against counts read straight from the header: vertices at 60, triangles at 64,
// frames at 68. A group gives more than one frame to the shape, so the header's count is only a
// lower bound.
TEST(ModelShape, EveryShippedModelAsItsHeaderCountsIt)
{
	for (const char *name : { "backpack.mdl", "bolt.mdl", "k_spike.mdl", "missile.mdl",
		 "player.mdl", "v_spike.mdl" }) {
		SCOPED_TRACE(name);
		const std::string bytes = read_file(data_file(name));
		model_shape shape;
		std::string error;
		ASSERT_TRUE(shape_of(bytes, &shape, &error)) << error;
		EXPECT_EQ(shape.vertices, int_at(bytes, 60));
		EXPECT_EQ(shape.triangles, int_at(bytes, 64));
		// A frame a frame of the header, or more where some are groups.
		EXPECT_GE(shape.frames.size(), static_cast<std::size_t>(int_at(bytes, 68)));
		// Three corners for each triangle, with two texture coordinates for each corner.
		EXPECT_EQ(shape.texture.size(), 6u * static_cast<std::size_t>(shape.triangles));
		// Each frame must end later than the one before, or a search by time would never find it.
		for (std::size_t i = 1; i < shape.frames.size(); i++)
			EXPECT_GT(shape.frames[i].ends, shape.frames[i - 1].ends);
		for (float st : shape.texture) {
			EXPECT_GE(st, 0.0f);
			// The limit is 1.5 and not 1 because Quake moves the seam vertices of back-facing
			// triangles by half the skin's width.
			EXPECT_LE(st, 1.5f);
		}
		for (int axis = 0; axis < 3; axis++)
			EXPECT_LT(shape.low[axis], shape.high[axis]);
	}
}

// Each damage starts again from the whole model, so that one fault at a time is seen.
TEST(ModelShape, ADamagedModelSaysWhatIsWrong)
{
	const std::string bolt = read_file(data_file("bolt.mdl"));
	model_shape shape;
	std::string error;
	// Cut short, and cut before its triangles.
	EXPECT_FALSE(shape_of(bolt.substr(0, bolt.size() - 1), &shape, &error));
	EXPECT_EQ(error, "its frames run past the end of the model");
	// A triangle that names a vertex past the last.
	const std::size_t skins = 84 + 4 +
	    static_cast<std::size_t>(int_at(bolt, 52)) * static_cast<std::size_t>(int_at(bolt, 56));
	// The skins end after the 84-byte header, one skin type of 4 bytes and an image of width times
	// height, the words at 52 and 56. Skin vertices take 12 bytes each, and the triangles follow
	// them.
	const std::size_t triangles = skins + 12 * static_cast<std::size_t>(int_at(bolt, 60));
	std::string bad = bolt;
	// A triangle begins with its facing word, so its first vertex number is 4 bytes in.
	bad.replace(triangles + 4, 4, little_endian(0x7FFFFFFF));
	EXPECT_FALSE(shape_of(bad, &shape, &error));
	EXPECT_EQ(error, "a triangle names a vertex it does not have");
	// Counts that no model of its size can hold.
	bad = bolt;
	bad.replace(68, 4, little_endian(0x7FFFFFFF));
	EXPECT_FALSE(shape_of(bad, &shape, &error));
	bad = bolt;
	bad.replace(64, 4, little_endian(0));
	EXPECT_FALSE(shape_of(bad, &shape, &error));
	EXPECT_EQ(error, "it has no vertex, triangle or frame");
}

// bolt.mdl as Hexen II's mission pack keeps a model: a header of 88 bytes
// with its count of skin vertices, and triangles of 16-bit numbers.
std::string as_rapo(const std::string &idpo)
{
	const std::size_t vertices = static_cast<std::size_t>(int_at(idpo, 60));
	const std::size_t triangles = static_cast<std::size_t>(int_at(idpo, 64));
	const std::size_t skins = 84 + 4 +
	    static_cast<std::size_t>(int_at(idpo, 52)) * static_cast<std::size_t>(int_at(idpo, 56));
	// Where the triangles start in the Quake model; the skin and its vertices before this point
	// are the same in both layouts and are copied whole.
	const std::size_t at = skins + 12 * vertices;
	// The 76 bytes after identifier and version are kept, and the count of skin vertices is put in
	// at 84. That makes the header 88 bytes long and moves everything after it by 4.
	std::string rapo = "RAPO" + little_endian(50) + idpo.substr(8, 76) +
	    little_endian(static_cast<uint32_t>(vertices)) + idpo.substr(84, at - 84);
	for (std::size_t t = 0; t < triangles; t++) {
		// Both kinds of triangle take 16 bytes: a facing word and three 32-bit numbers, or the
		// same word and six 16-bit ones. The first pass writes the vertices and the second the
		// skin vertices; they are equal because Quake uses one number for both.
		const std::string tri = idpo.substr(at + 16 * t, 16);
		rapo += tri.substr(0, 4);
		for (int pass = 0; pass < 2; pass++)
			for (int k = 0; k < 3; k++)
				rapo += little_endian_16bit(
				    static_cast<uint16_t>(int_at(tri, 4 + 4 * k + 0)));
	}
	return rapo + idpo.substr(at + 16 * triangles);
}

// The same model in the two layouts must give the same texture coordinates and positions. A
// misread count or triangle would show as a difference, without any expected numbers written down
// here.
TEST(ModelShape, AMissionPackModelIsDrawnAsTheSameModelOfQuake)
{
	const std::string bolt = read_file(data_file("bolt.mdl"));
	model_shape quake, hexen2;
	std::string error;
	ASSERT_TRUE(shape_of(bolt, &quake, &error)) << error;
	ASSERT_TRUE(shape_of(as_rapo(bolt), &hexen2, &error)) << error;
	EXPECT_EQ(hexen2.texture, quake.texture);
	ASSERT_EQ(hexen2.frames.size(), quake.frames.size());
	EXPECT_EQ(hexen2.frames[0].positions, quake.frames[0].positions);
}

// An upper and a lower case letter differ by 0x20, but so do E9 and C9, [ and {, and @ and `.
// Folding by that bit without asking for a letter would make these pairs equal.
TEST(EqualIgnoringCase, FoldsOnlyTheAsciiLetters)
{
	EXPECT_TRUE(equal_ignoring_case("player.mdl", "PLAYER.MDL"));
	EXPECT_TRUE(equal_ignoring_case("", ""));
	EXPECT_TRUE(equal_ignoring_case("/?", "/?"));
	EXPECT_FALSE(equal_ignoring_case("player.mdl", "player.md"));
	EXPECT_FALSE(equal_ignoring_case("player.md", "player.mdl"));
	EXPECT_FALSE(equal_ignoring_case("\xE9.MDL", "\xC9.MDL"));
	EXPECT_FALSE(equal_ignoring_case("[", "{"));
	EXPECT_FALSE(equal_ignoring_case("@", "`"));
}

TEST(JsonString, EscapesWhatJsonRequiresAndReadsOtherBytesAsLatin1)
{
	// C0 AF is a two-byte form of a slash, ED A0 80 would be U+D800 and F4 90 80 80 would be
	// U+110000: all have the pattern of UTF-8 but are not allowed, so each of their bytes is
	// escaped. 7F is a control character that JSON lets stand.
	const std::pair<std::string, std::string> cases[] = {
		{ "player.mdl", "\"player.mdl\"" },
		{ "a \"b\" \\c", "\"a \\\"b\\\" \\\\c\"" },
		{ "tab\there\nnew\rret", "\"tab\\there\\nnew\\rret\"" },
		{ std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\"" },
		{ "caf\xC3\xA9", "\"caf\xC3\xA9\"" },  // valid UTF-8 as it is
		{ "\xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xE2\x82\xAC \xF0\x9F\x98\x80\"" },
		{ "caf\xE9", "\"caf\\u00e9\"" },  // Latin-1
		{ "\xC3", "\"\\u00c3\"" },  // cut short
		{ "\xC0\xAF", "\"\\u00c0\\u00af\"" },  // overlong
		{ "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\"" },  // a UTF-16 surrogate
		{ "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\"" },  // above U+10FFFF
		{ "\xFF\xFE", "\"\\u00ff\\u00fe\"" },
		{ "", "\"\"" },
	};
	for (const auto &[bytes, json] : cases)
		EXPECT_EQ(json_string(bytes), json) << testing::PrintToString(bytes);
}

}  // namespace
