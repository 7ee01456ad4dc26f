// The pure parts of tevrin-flags: the effect names, the --set expressions,
// the PAK directory, the model header, JSON strings, the command line and
// the lines printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flags/change.h"
#include "flags/columns.h"
#include "flags/effects.h"
#include "flags/json.h"
#include "flags/options.h"
#include "flags/report.h"
#include "format/mdl_header.h"
#include "format/pak.h"
#include "test_bytes.h"

namespace {

using names = std::vector<std::string>;

TEST(EffectNames, EachGameNamesItsOwnBits)
{
	const struct {
		game g;
		uint32_t flags;
		names expected;
	} cases[] = {
		{ game::QUAKE, 0, {} },
		{ game::QUAKE, 0x88, { "rotate", "tracer3" } },
		{ game::QUAKE, 0x4008, { "rotate", "holey" } },
		{ game::QUAKE, 0xFF,
		    { "rocket", "grenade", "gib", "rotate", "tracer", "zomgib", "tracer2",
			"tracer3" } },
		// Hexen II's own bits have no name in Quake.
		{ game::QUAKE, 0x300, { "bit8", "bit9" } },
		{ game::HEXEN2, 0x300, { "fireball", "ice" } },
		{ game::HEXEN2, 0x01FFFF00,
		    { "fireball", "ice", "mip_map", "spit", "transparent", "spell", "holey",
			"special_trans", "face_view", "vorp_missile", "set_staff", "magicmissile",
			"boneshard", "scarab", "acidball", "bloodshot", "mip_map_far" } },
		{ game::HEXEN2, 0x80000000, { "bit31" } },
		{ game::QUAKE, 0x02000001, { "rocket", "bit25" } },
	};
	for (const auto &c : cases)
		EXPECT_EQ(effect_names(c.g, c.flags), c.expected) << std::hex << c.flags;
}

TEST(EffectBit, NamesAreFoundInTheirGameWhateverTheCase)
{
	EXPECT_EQ(effect_bit(game::QUAKE, "holey"), 14);
	EXPECT_EQ(effect_bit(game::QUAKE, "Rotate"), 3);
	EXPECT_EQ(effect_bit(game::HEXEN2, "MIP_MAP_FAR"), 24);
	EXPECT_EQ(effect_bit(game::QUAKE, "ice"), -1);
	EXPECT_EQ(effect_bit(game::HEXEN2, "nothing"), -1);
	EXPECT_EQ(effect_bit(game::QUAKE, ""), -1);
}

// The value a --set expression gives a model whose flags are `current`, or
// the error it is refused with.
std::string changed(const std::string &expression, uint32_t current, game g = game::QUAKE)
{
	flags_change change;
	std::string error;
	if (!parse_change(expression, g, &change, &error))
		return "error: " + error;
	return std::to_string(apply_change(change, current));
}

TEST(ParseChange, EveryFormOfTerm)
{
	const struct {
		std::string expression;
		uint32_t current;
		std::string expected;
	} cases[] = {
		{ "rotate", 0x4001, "8" },  // unsigned: the new value
		{ "+holey", 0x0009, "16393" },  // signed: changes the current one
		{ "-rotate,+tracer", 0x0089, "145" },
		{ "136", 1, "136" },
		{ "0", 0xFFFFFFFF, "0" },
		{ "0x4008", 0, "16392" },
		{ "0XfF", 0, "255" },
		{ "4294967295", 0, "4294967295" },
		{ "bit0", 0, "1" },
		{ "bit31", 0, "2147483648" },
		{ "BIT14", 0, "16384" },
		{ "rotate,tracer3", 0xFFFF, "136" },  // unsigned terms join
		{ "rotate,+holey", 0xFF, "16392" },  // the signed ones change that value
		{ "+rotate,-rotate", 0, "0" },  // in turn
		{ "-rotate,+rotate", 0, "8" },
		{ " rotate , +holey ", 0, "16392" },  // blanks around terms
		{ "-0xFFFFFFFF", 0x1234, "0" },
		{ "", 0, "error: an empty term" },
		{ "rotate,", 0, "error: an empty term" },
		{ ",rotate", 0, "error: an empty term" },
		{ "+", 0, "error: an empty term" },
		{ "++rotate", 0, "error: unknown effect '+rotate' for Quake" },
		{ "spin", 0, "error: unknown effect 'spin' for Quake" },
		{ "ice", 0,
		    "error: unknown effect 'ice' for Quake (a Hexen II effect: give --game hexen2)" },
		{ "4294967296", 0, "error: '4294967296' is not a number of 32 bits" },
		{ "0x100000000", 0, "error: '0x100000000' is not a number of 32 bits" },
		{ "0x", 0, "error: '0x' is not a number of 32 bits" },
		{ "12abc", 0, "error: '12abc' is not a number of 32 bits" },
		{ "-8", 9, "1" },
		{ "bit32", 0, "error: unknown effect 'bit32' for Quake" },
		{ "bit07", 0, "error: unknown effect 'bit07' for Quake" },
		{ "bit", 0, "error: unknown effect 'bit' for Quake" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(changed(c.expression, c.current), c.expected)
		    << '"' << c.expression << '"';
	EXPECT_EQ(changed("ice,+holey", 0, game::HEXEN2), "16896");
}

std::string header_error(const std::string &header, long long file_size)
{
	uint32_t offset, length;
	std::string error;
	if (read_pak_header(reinterpret_cast<const unsigned char *>(header.data()), header.size(),
		file_size, &offset, &length, &error))
		return "at " + std::to_string(offset) + ", " + std::to_string(length) + " bytes";
	return error;
}

TEST(PakHeader, TheDirectoryMustLieInsideTheArchive)
{
	EXPECT_EQ(header_error(pak_header(1000, 128), 1128), "at 1000, 128 bytes");
	EXPECT_EQ(header_error(pak_header(1000, 128), 1127),
	    "bad PAK directory: it lies outside the archive");
	EXPECT_EQ(header_error(pak_header(0xFFFFFFC0, 64), 1000),
	    "bad PAK directory: it lies outside the archive");
	EXPECT_EQ(header_error(pak_header(1000, 0xFFFFFFC0), 1000),
	    "bad PAK directory: it lies outside the archive");
	EXPECT_EQ(header_error(pak_header(4, 64), 1000),
	    "bad PAK directory: it starts inside the archive's header");
	EXPECT_EQ(header_error(pak_header(12, 100), 1000),
	    "bad PAK directory: its length, 100, is not a whole number of 64-byte entries");
	EXPECT_EQ(header_error(pak_header(12, 0), 12), "empty PAK archive");
	// Far more entries than any game reads, in an archive that holds them.
	EXPECT_EQ(header_error(pak_header(12, PAK_DIRECTORY_LIMIT + 64),
		      12 + PAK_DIRECTORY_LIMIT + 64),
	    "bad PAK directory: it is too long");
	EXPECT_EQ(header_error("PACK\x0c\0\0", 7), "too short to be a PAK archive");
}

TEST(PakDirectory, EveryMemberMustLieInsideTheArchive)
{
	// The members' names lie in the directory read: it is kept here.
	std::vector<pak_member> members;
	std::string error, directory;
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
	EXPECT_EQ(members[0].name, std::string(55, 'n'));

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
	for (const auto &[directory, message] : bad) {
		EXPECT_FALSE(read(directory, 1000));
		EXPECT_EQ(error, message);
	}
}

TEST(MdlHeader, IdentifierVersionAndSize)
{
	auto header_of = [](std::string bytes, size_t size, mdl_header *header) {
		bytes.resize(std::max<size_t>(bytes.size(), 84), '\0');
		return read_mdl_header(reinterpret_cast<const unsigned char *>(bytes.data()), size,
		    header);
	};
	mdl_header h;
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
	EXPECT_EQ(h.version, 7);
	EXPECT_EQ(header_of(std::string("RAPO\x06\0\0\0", 8), 84, &h),
	    header_problem::WRONG_VERSION);
	EXPECT_EQ(header_of("IDPO", 83, &h), header_problem::TOO_SHORT);
	EXPECT_EQ(header_of("ID", 2, &h), header_problem::TOO_SHORT);
	EXPECT_EQ(header_of("IDSP", 84, &h), header_problem::NOT_A_MODEL);
	EXPECT_EQ(header_of("idpo", 84, &h), header_problem::NOT_A_MODEL);
}

TEST(JsonString, EscapesWhatJsonRequiresAndReadsOtherBytesAsLatin1)
{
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

// The options the arguments give, or the usage error.
std::string parsed(std::vector<std::string> args)
{
	args.insert(args.begin(), "tevrin-flags");
	std::vector<char *> argv;
	for (auto &arg : args)
		argv.push_back(arg.data());
	flags_options o;
	std::string error;
	if (!parse_options(static_cast<int>(argv.size()), argv.data(), &o, &error))
		return "error: " + error;
	std::string text = std::string(o.chosen_game == game::QUAKE ? "quake" : "hexen2") +
	    (o.json ? " json" : "") + (o.recursive ? " r" : "") +
	    (o.set ? " set=" + o.expression : "") + (o.help ? " help" : "") +
	    (o.version ? " version" : "");
	for (const auto &file : o.files)
		text += " [" + file + "]";
	return text;
}

TEST(ParseOptions, GnuConventions)
{
	const std::pair<std::vector<std::string>, std::string> cases[] = {
		{ { "a.mdl" }, "quake [a.mdl]" },
		{ { "--game", "hexen2", "--json", "-r", "a", "b" }, "hexen2 json r [a] [b]" },
		{ { "a", "--json", "b", "--game=hexen2" }, "hexen2 json [a] [b]" },  // in any order
		{ { "--set", "-rotate", "a.mdl" },
		    "quake set=-rotate [a.mdl]" },  // a value may start with -
		{ { "--set=+holey,rotate", "a.mdl" }, "quake set=+holey,rotate [a.mdl]" },
		{ { "--js", "--rec", "--ga", "quake", "a" }, "quake json r [a]" },  // beginnings
		{ { "--recursive", "-rr", "a" }, "quake r [a]" },
		{ { "--", "--json", "-r" }, "quake [--json] [-r]" },
		{ { "-", "a" }, "quake [-] [a]" },
		{ { "--help" }, "quake help" },
		{ { "--version" }, "quake version" },
		{ { "--jsonx" }, "error: unrecognized option '--jsonx'" },
		{ { "--game=doom", "a" }, "error: invalid game 'doom': quake or hexen2" },
		{ { "--game" }, "error: option '--game' requires an argument" },
		{ { "--set" }, "error: option '--set' requires an argument" },
		{ { "--json=yes" }, "error: option '--json' doesn't allow an argument" },
		{ { "-x" }, "error: invalid option -- 'x'" },
		{ { "-rx" }, "error: invalid option -- 'x'" },
		{ { "--set", "a", "--set", "b" }, "error: option '--set' may be given once" },
	};
	for (const auto &[args, expected] : cases)
		EXPECT_EQ(parsed(args), expected);
}

TEST(RowLines, TabsForScriptsColumnsForATerminalAndJson)
{
	model_row row;
	row.file = "pak0.pak";
	row.member = "progs/player.mdl";
	row.in_archive = true;
	memcpy(row.header.format, "IDPO", 5);
	row.header.version = 6;
	row.header.flags = 16392;
	row.names = game::QUAKE;
	EXPECT_EQ(text_line(row, 0), "pak0.pak:progs/player.mdl\t0x00004008\trotate,holey");
	EXPECT_EQ(text_line(row, 30), "pak0.pak:progs/player.mdl       0x00004008  rotate,holey");
	EXPECT_EQ(json_line(row),
	    "{\"file\":\"pak0.pak\",\"member\":\"progs/player.mdl\",\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":16392,\"effects\":[\"rotate\",\"holey\"]}");
	row.in_archive = false;
	row.file = "a\nb.mdl";
	row.header.flags = 0;
	// In a line of a pipe, a line break in a name is written \n.
	EXPECT_EQ(text_line(row, 0), "a\\nb.mdl\t0x00000000\t-");
	EXPECT_EQ(text_line(row, 8), "a?b.mdl   0x00000000  -");  // no control byte on a terminal
	EXPECT_EQ(json_line(row),
	    "{\"file\":\"a\\nb.mdl\",\"member\":null,\"format\":\"IDPO\","
	    "\"version\":6,\"flags\":0,\"effects\":[]}");
}

TEST(Columns, AsATerminalShowsTheName)
{
	const std::pair<std::string, std::size_t> cases[] = {
		{ "player.mdl", 10 },
		{ "caf\xC3\xA9.mdl", 8 },  // é: one character of two bytes
		{ "caf\x65\xCC\x81.mdl", 8 },  // e and a combining acute accent
		{ "\xE8\xA1\xA8.mdl", 6 },  // 表: wide
		{ "\xEF\xBD\x90\xEF\xBD\x8C.mdl", 8 },  // ｐｌ: fullwidth
		{ "\xF0\x9F\x98\x80.mdl", 6 },  // an emoji, outside the BMP
		{ "\xD1\x80\xD1\x8E\xD0\xBA.mdl", 7 },  // рюк
		{ "caf\xE9.mdl", 8 },  // not UTF-8: one column a byte
		{ "", 0 },
	};
	for (const auto &[name, columns] : cases)
		EXPECT_EQ(columns_of(name), columns) << testing::PrintToString(name);
}

}  // namespace
