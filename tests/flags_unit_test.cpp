// The pure parts of tevrin-flags: the effect names, the --set expressions,
// JSON strings, the command line and the lines printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flags/change/expression.h"
#include "flags/facts/effects.h"
#include "flags/output/columns.h"
#include "flags/output/rows.h"
#include "format/json.h"
#include "test_bytes.h"
#include "tevrin-flags/options.h"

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
	for (const auto &c : cases) {
		names given;
		for (int bit = 0; bit < 32; bit++)
			if (c.flags >> bit & 1)
				given.push_back(bit_name(c.g, bit));
		EXPECT_EQ(given, c.expected) << std::hex << c.flags;
	}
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
	std::string text = std::string(game_key(o.settings.names)) + (o.json ? " json" : "") +
	    (o.settings.recursive ? " r" : "") + (o.set ? " set=" + o.expression : "") +
	    (o.help ? " help" : "") + (o.version ? " version" : "");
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
