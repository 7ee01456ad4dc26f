// Which copy of a model's name each engine loads, from Quake folders made
// in memory: the cases of the engines' search paths, each engine's answer
// compared; the replacement models and the external skins they draw, and
// the flags they then use.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flags/notes/slots.h"
#include "flags/slots/slots.h"
#include "format/mdl_header.h"

namespace {

const model_format &format_of(const char *identifier, int32_t version)
{
	for (const model_format &f : model_formats())
		if (std::string_view(f.identifier) == identifier && f.version == version)
			return f;
	return model_formats()[0];
}

// A Quake folder in memory: folders, archives and files by name.
struct made {
	quake_tree tree;

	int folder(const std::string &name)
	{
		for (std::size_t i = 0; i < tree.folders.size(); i++)
			if (tree.folders[i].name == name)
				return static_cast<int>(i);
		tree.folders.push_back({ name, false });
		return static_cast<int>(tree.folders.size() - 1);
	}
	// "id1/pak0.pak", or "QuakeEX.kpf" for the Quake folder's own.
	int archive(const std::string &path)
	{
		const std::size_t slash = path.find('/');
		const int in = slash == std::string::npos ? -1 : folder(path.substr(0, slash));
		const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
		for (std::size_t i = 0; i < tree.archives.size(); i++)
			if (tree.archives[i].folder == in && tree.archives[i].name == name)
				return static_cast<int>(i);
		tree_archive a;
		a.name = name;
		a.folder = in;
		a.kind = name.ends_with(".pak") || name.ends_with(".PAK") ? archive_kind::PAK :
		    name.ends_with(".pk3dir")                             ? archive_kind::FOLDER :
									    archive_kind::ZIP;
		tree.archives.push_back(a);
		return static_cast<int>(tree.archives.size() - 1);
	}
	// "id1/progs/missile.mdl" loose, or "id1/pak0.pak:progs/missile.mdl".
	int file(const std::string &path, uint32_t flags = 0, const char *identifier = "IDPO",
	    int32_t version = 6)
	{
		tree_file f;
		const std::size_t colon = path.find(':');
		if (colon != std::string::npos) {
			f.archive = archive(path.substr(0, colon));
			f.folder = tree.archives[f.archive].folder;
			f.name = path.substr(colon + 1);
		} else {
			const std::size_t slash = path.find('/');
			f.folder = folder(path.substr(0, slash));
			f.name = path.substr(slash + 1);
		}
		if (f.name.ends_with(".mdl") || f.name.ends_with(".md3") ||
		    f.name.ends_with(".iqm") || f.name.ends_with(".md1") ||
		    f.name.ends_with(".MDL")) {
			f.header.read = true;
			f.header.problem = header_problem::NONE;
			f.header.format = &format_of(identifier, version);
			f.header.flags = flags;
			f.header.skins = 1;
		}
		if (f.name == "gfx/pop.lmp") {
			if (f.archive >= 0)
				tree.archives[f.archive].registered = true;
			else
				tree.folders[f.folder].registered = true;
		}
		tree.files.push_back(f);
		return static_cast<int>(tree.files.size() - 1);
	}
	// A file of another format, without a flags field: "MD2", "MD5mesh".
	int flagless(const std::string &path, const char *name)
	{
		const int i = file(path);
		for (const flagless_format &f : flagless_formats())
			if (std::string_view(f.name) == name)
				tree.files[i].header.flagless = &f;
		tree.files[i].header.read = true;
		tree.files[i].header.problem = header_problem::NO_FLAGS_FIELD;
		tree.files[i].header.format = nullptr;
		return i;
	}
	void registered() { file("id1/pak0.pak:gfx/pop.lmp"); }
};

// What each engine loads for the slot `slot`, by the name the test gave
// the copy ("id1/pak0.pak:progs/missile.mdl"; "-" for none).
struct answered {
	std::map<engine, engine_answer> by_engine;
	const slot_answer *slot = nullptr;
	std::vector<slot_answer> all;
};

std::string name_of(const quake_tree &tree, int file)
{
	if (file < 0)
		return "-";
	const tree_file &f = tree.files[file];
	if (f.archive >= 0) {
		const tree_archive &a = tree.archives[f.archive];
		return (a.folder >= 0 ? tree.folders[a.folder].name + "/" : "") + a.name + ":" +
		    f.name;
	}
	return tree.folders[f.folder].name + "/" + f.name;
}

answered answer(const made &m, const std::string &slot, const slots_request &request = {},
    const skin_layout &layout = {})
{
	answered out;
	std::vector<engine_search> searches;
	for (engine e : engines_for(m.tree, request))
		searches.push_back(make_search(m.tree, e, request));
	const tree_index index = index_tree(m.tree);
	out.all = answer_slots(m.tree, index, searches, [&](int) { return layout; });
	for (const slot_answer &s : out.all)
		if (s.name == slot)
			out.slot = &s;
	if (out.slot != nullptr)
		for (const engine_answer &a : out.slot->engines)
			out.by_engine[a.who] = a;
	return out;
}

// The copy each engine loads, by name, as the test gave them.
std::map<std::string, std::string> copies(const made &m, const answered &a)
{
	std::map<std::string, std::string> names;
	for (const auto &[e, ans] : a.by_engine)
		names[engine_name(e)] = name_of(m.tree, ans.copy);
	return names;
}

// `names` joined as "engine=copy" lines for each of `engines`: the
// expected answers of a case.
std::map<std::string, std::string> each(std::initializer_list<const char *> engines,
    const std::string &copy, std::map<std::string, std::string> into = {})
{
	for (const char *e : engines)
		into[e] = copy;
	return into;
}

const std::initializer_list<const char *> PAK_FIRST = { "quakespasm", "ironwail", "vkquake",
	"quakeforge", "glquake", "winquake" };
const std::initializer_list<const char *> LOOSE_FIRST = { "qss", "darkplaces", "fte" };

TEST(Slots, AnArchiveAgainstLooseFilesOfItsFolder)
{
	// A PAK beats the loose files of its folder in id's engines, the
	// QuakeSpasm family but QuakeSpasm-Spiked, and QuakeForge; the loose
	// file wins in QuakeSpasm-Spiked, DarkPlaces and FTE.
	made m;
	m.registered();
	m.file("id1/pak0.pak:progs/missile.mdl", 1);
	m.file("id1/progs/missile.mdl", 0);
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl")),
	    each(LOOSE_FIRST, "id1/progs/missile.mdl",
		each(PAK_FIRST, "id1/pak0.pak:progs/missile.mdl")));
	// In Hexen II's, the loose file wins.
	made h;
	h.file("data1/pak0.pak:models/ball.mdl");
	h.file("data1/models/ball.mdl");
	EXPECT_EQ(copies(h, answer(h, "models/ball.mdl")),
	    each({ "uhexen2", "hexen2", "fte" }, "data1/models/ball.mdl"));
}

TEST(Slots, AModBeatsTheBaseEverywhere)
{
	made m;
	m.registered();
	m.file("id1/pak0.pak:progs/missile.mdl", 1);
	m.file("mymod/progs/missile.mdl", 0);
	slots_request mod;
	mod.mods = { "mymod" };
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl", mod)),
	    each({ "quakespasm", "ironwail", "vkquake", "qss", "darkplaces", "fte", "quakeforge",
		     "glquake", "winquake" },
		"mymod/progs/missile.mdl"));
	// Without it, the mod's folder is not searched.
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl"))["quakespasm"],
	    "id1/pak0.pak:progs/missile.mdl");
}

TEST(Slots, ANumberMissingAndPak10)
{
	// pak0, pak1 and pak3: the engines that stop at the first number
	// missing never read pak3.
	made gap;
	gap.registered();
	gap.file("id1/pak0.pak:progs/missile.mdl", 1);
	gap.archive("id1/pak1.pak");
	gap.file("id1/pak3.pak:progs/missile.mdl", 8);
	EXPECT_EQ(copies(gap, answer(gap, "progs/missile.mdl")),
	    each({ "quakespasm", "ironwail", "vkquake", "glquake", "winquake" },
		"id1/pak0.pak:progs/missile.mdl",
		each({ "qss", "fte", "darkplaces", "quakeforge" },
		    "id1/pak3.pak:progs/missile.mdl")));
	made hexen;
	hexen.file("data1/pak0.pak:models/ball.mdl");
	hexen.archive("data1/pak1.pak");
	hexen.file("data1/pak3.pak:models/ball.mdl");
	EXPECT_EQ(copies(hexen, answer(hexen, "models/ball.mdl")),
	    each({ "uhexen2", "hexen2", "fte" }, "data1/pak3.pak:models/ball.mdl"));

	// pak0 to pak10: DarkPlaces sorts pak10 before pak2.
	made ten;
	for (int i = 0; i <= 10; i++)
		ten.archive("id1/pak" + std::to_string(i) + ".pak");
	ten.registered();
	ten.file("id1/pak2.pak:progs/missile.mdl", 1);
	ten.file("id1/pak10.pak:progs/missile.mdl", 8);
	EXPECT_EQ(copies(ten, answer(ten, "progs/missile.mdl")),
	    each({ "quakespasm", "ironwail", "vkquake", "qss", "fte", "quakeforge", "glquake",
		     "winquake" },
		"id1/pak10.pak:progs/missile.mdl",
		each({ "darkplaces" }, "id1/pak2.pak:progs/missile.mdl")));
	// Hexen II's read pak0 to pak9 alone.
	made hten;
	for (int i = 0; i <= 10; i++)
		hten.archive("data1/pak" + std::to_string(i) + ".pak");
	hten.file("data1/pak2.pak:models/ball.mdl");
	hten.file("data1/pak10.pak:models/ball.mdl");
	const auto h = copies(hten, answer(hten, "models/ball.mdl"));
	EXPECT_EQ(h.at("uhexen2"), "data1/pak2.pak:models/ball.mdl");
	EXPECT_EQ(h.at("hexen2"), "data1/pak2.pak:models/ball.mdl");
}

TEST(Slots, ANameInAnotherCase)
{
	// On Linux, a loose progs/Missile.mdl is found by FTE alone.
	made loose;
	loose.registered();
	loose.file("id1/progs/Missile.mdl", 1);
	auto got = copies(loose, answer(loose, "progs/missile.mdl"));
	EXPECT_EQ(got,
	    each({ "quakespasm", "ironwail", "vkquake", "qss", "darkplaces", "quakeforge",
		     "glquake", "winquake" },
		"-", each({ "fte" }, "id1/progs/Missile.mdl")));
	// Where the system ignores case (Windows), by every engine.
	loose.tree.names_ignore_case = true;
	got = copies(loose, answer(loose, "progs/missile.mdl"));
	EXPECT_EQ(got.at("quakespasm"), "id1/progs/Missile.mdl");
	EXPECT_EQ(got.at("darkplaces"), "id1/progs/Missile.mdl");
	// In a PAK, by DarkPlaces and FTE; in a PK3 by QuakeSpasm-Spiked too,
	// which lower-cases a zip's names.
	made pak;
	pak.registered();
	pak.file("id1/pak1.pak:progs/Missile.mdl", 1);
	EXPECT_EQ(copies(pak, answer(pak, "progs/missile.mdl")),
	    each({ "darkplaces", "fte" }, "id1/pak1.pak:progs/Missile.mdl",
		each({ "quakespasm", "ironwail", "vkquake", "qss", "quakeforge", "glquake",
			 "winquake" },
		    "-")));
	made pk3;
	pk3.registered();
	pk3.file("id1/zzz.pk3:progs/Missile.mdl", 1);
	EXPECT_EQ(copies(pk3, answer(pk3, "progs/missile.mdl")),
	    each({ "darkplaces", "fte", "qss" }, "id1/zzz.pk3:progs/Missile.mdl",
		each({ "quakespasm", "ironwail", "vkquake", "quakeforge", "glquake", "winquake" },
		    "-")));
}

TEST(Slots, APk3BeatsThePaksWhereItIsRead)
{
	made m;
	m.registered();
	m.file("id1/pak0.pak:progs/missile.mdl", 1);
	m.file("id1/zzz.pk3:progs/missile.mdl", 8);
	m.file("id1/progs/missile.mdl", 16);
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl")),
	    each({ "quakespasm", "ironwail", "vkquake", "quakeforge", "glquake", "winquake" },
		"id1/pak0.pak:progs/missile.mdl",
		// Loose files beat the PK3 in these.
		each({ "qss", "darkplaces", "fte" }, "id1/progs/missile.mdl")));
	made without_loose;
	without_loose.registered();
	without_loose.file("id1/pak0.pak:progs/missile.mdl", 1);
	without_loose.file("id1/zzz.pk3:progs/missile.mdl", 8);
	const auto got = copies(without_loose, answer(without_loose, "progs/missile.mdl"));
	for (const char *e : { "qss", "darkplaces", "fte" })
		EXPECT_EQ(got.at(e), "id1/zzz.pk3:progs/missile.mdl") << e;
	EXPECT_EQ(got.at("quakespasm"), "id1/pak0.pak:progs/missile.mdl");
}

TEST(Slots, TheSharewareGameReadsNoLooseFileInAFolder)
{
	// Without gfx/pop.lmp, the engines of id's rule read no loose progs/.
	made m;
	m.file("id1/pak0.pak:progs/missile.mdl", 1);
	m.file("mymod/progs/missile.mdl", 0);
	slots_request mod;
	mod.mods = { "mymod" };
	const auto got = copies(m, answer(m, "progs/missile.mdl", mod));
	for (const char *e : { "quakespasm", "ironwail", "vkquake", "qss", "glquake", "winquake" })
		EXPECT_EQ(got.at(e), "id1/pak0.pak:progs/missile.mdl") << e;
	for (const char *e : { "darkplaces", "fte", "quakeforge" })
		EXPECT_EQ(got.at(e), "mymod/progs/missile.mdl") << e;
}

TEST(Slots, GameFoldersTakenAndTheirOrder)
{
	// Two mods: the engines of one -game take the first; the others search
	// the last first; QuakeForge, a list, the first first.
	made m;
	m.registered();
	m.file("a/progs/missile.mdl", 1);
	m.file("b/progs/missile.mdl", 8);
	slots_request two;
	two.mods = { "a", "b" };
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl", two)),
	    each({ "quakespasm", "glquake", "winquake", "quakeforge" }, "a/progs/missile.mdl",
		each({ "ironwail", "vkquake", "qss", "darkplaces", "fte" },
		    "b/progs/missile.mdl")));
	// A mission pack is searched under the mod, where its switch puts it.
	made pack;
	pack.registered();
	pack.file("hipnotic/progs/missile.mdl", 1);
	pack.file("mymod/progs/missile.mdl", 8);
	slots_request both;
	both.mods = { "mymod", "hipnotic" };
	for (const auto &[e, copy] : copies(pack, answer(pack, "progs/missile.mdl", both)))
		EXPECT_EQ(copy, "mymod/progs/missile.mdl") << e;
}

TEST(Slots, EnginePaksSitAbovePak0)
{
	made m;
	m.registered();
	m.file("id1/pak0.pak:progs/missile.mdl", 1);
	m.file("quakespasm.pak:progs/missile.mdl", 8);
	m.file("ironwail.pak:progs/missile.mdl", 16);
	const auto got = copies(m, answer(m, "progs/missile.mdl"));
	EXPECT_EQ(got.at("quakespasm"), "quakespasm.pak:progs/missile.mdl");
	EXPECT_EQ(got.at("qss"), "quakespasm.pak:progs/missile.mdl");
	EXPECT_EQ(got.at("ironwail"), "ironwail.pak:progs/missile.mdl");
	EXPECT_EQ(got.at("vkquake"), "id1/pak0.pak:progs/missile.mdl");
	EXPECT_EQ(got.at("glquake"), "id1/pak0.pak:progs/missile.mdl");
	// Beneath pak1.
	m.file("id1/pak1.pak:progs/missile.mdl", 32);
	EXPECT_EQ(copies(m, answer(m, "progs/missile.mdl")).at("quakespasm"),
	    "id1/pak1.pak:progs/missile.mdl");
}

TEST(Slots, ReplacementModels)
{
	// An MD3 beside the model, in the same folder: ironwail and vkQuake
	// draw it with the .mdl's flags, FTE with its own (or the .mdl's for
	// none); QuakeSpasm-Spiked only with its setting on.
	made m;
	m.registered();
	const int mdl = m.file("id1/progs/missile.mdl", 1);
	const int md3 = m.file("id1/progs/missile.md3", 8, "IDP3", 15);
	answered a = answer(m, "progs/missile.mdl");
	for (engine e : { engine::IRONWAIL, engine::VKQUAKE, engine::FTE })
		EXPECT_EQ(a.by_engine[e].replacement, md3) << engine_name(e);
	EXPECT_EQ(a.by_engine[engine::IRONWAIL].flags, 1u);
	EXPECT_EQ(a.by_engine[engine::IRONWAIL].flags_file, mdl);
	EXPECT_EQ(a.by_engine[engine::VKQUAKE].flags, 1u);
	EXPECT_EQ(a.by_engine[engine::FTE].flags, 8u);
	EXPECT_EQ(a.by_engine[engine::FTE].flags_file, md3);
	EXPECT_EQ(a.by_engine[engine::QSS].replacement, -1);
	EXPECT_EQ(a.by_engine[engine::QSS].would_replace, md3);
	EXPECT_EQ(a.by_engine[engine::QSS].would_flags, 8u);
	for (engine e : { engine::QUAKESPASM, engine::DARKPLACES, engine::QUAKEFORGE })
		EXPECT_EQ(a.by_engine[e].replacement, -1) << engine_name(e);
	m.tree.files[md3].header.flags = 0;
	a = answer(m, "progs/missile.mdl");
	EXPECT_EQ(a.by_engine[engine::FTE].flags, 1u);
	EXPECT_EQ(a.by_engine[engine::FTE].flags_file, mdl);

	// An MD3 of an earlier folder than the model's: ironwail and vkQuake
	// draw the .mdl; FTE draws it (not deeper); an MD2 beside it gives FTE
	// no flags.
	made earlier;
	earlier.registered();
	earlier.file("mymod/progs/missile.mdl", 1);
	const int old_md3 = earlier.file("id1/progs/missile.md3", 8, "IDP3", 15);
	slots_request mod;
	mod.mods = { "mymod" };
	a = answer(earlier, "progs/missile.mdl", mod);
	EXPECT_EQ(a.by_engine[engine::IRONWAIL].replacement, -1);
	EXPECT_EQ(a.by_engine[engine::VKQUAKE].replacement, -1);
	EXPECT_EQ(a.by_engine[engine::FTE].replacement, -1);
	// QuakeSpasm-Spiked's last ending taken anyway (inferred).
	EXPECT_EQ(a.by_engine[engine::QSS].would_replace, old_md3);
	const int md2 = earlier.flagless("mymod/progs/missile.md2", "MD2");
	a = answer(earlier, "progs/missile.mdl", mod);
	EXPECT_EQ(a.by_engine[engine::FTE].replacement, md2);
	EXPECT_TRUE(a.by_engine[engine::FTE].flags_known);
	EXPECT_EQ(a.by_engine[engine::FTE].flags, 0u);

	// vkQuake: an MD3 and an MD5 mesh, the latest folder's drawn.
	made latest;
	latest.registered();
	latest.file("id1/progs/missile.mdl", 1);
	const int same_folder = latest.file("id1/progs/missile.md3", 8, "IDP3", 15);
	const int md5 = latest.flagless("mymod/progs/missile.md5mesh", "MD5mesh");
	a = answer(latest, "progs/missile.mdl", mod);
	EXPECT_EQ(a.by_engine[engine::VKQUAKE].replacement, md5);
	// ironwail the first ending it finds, of the same folder or a later.
	EXPECT_EQ(a.by_engine[engine::IRONWAIL].replacement, same_folder);
}

TEST(Slots, AnotherFormatInTheSlot)
{
	// An MD3 named missile.mdl: ironwail and QuakeSpasm quit on it; FTE
	// takes the flags of missile.md1 for its flags of 0.
	made m;
	m.registered();
	m.file("id1/progs/missile.mdl", 0, "IDP3", 15);
	const int md1 = m.file("id1/progs/missile.md1", 1);
	answered a = answer(m, "progs/missile.mdl");
	EXPECT_TRUE(a.by_engine[engine::IRONWAIL].refused);
	EXPECT_TRUE(a.by_engine[engine::QUAKESPASM].refused);
	EXPECT_FALSE(a.by_engine[engine::DARKPLACES].refused);
	EXPECT_EQ(a.by_engine[engine::DARKPLACES].flags, 0u);
	EXPECT_EQ(a.by_engine[engine::FTE].flags, 1u);
	EXPECT_EQ(a.by_engine[engine::FTE].flags_file, md1);
	EXPECT_FALSE(a.by_engine[engine::IRONWAIL].flags_known);
}

TEST(Slots, ExternalSkins)
{
	// progs/missile.mdl_0.tga: drawn by DarkPlaces, FTE, QuakeSpasm-Spiked
	// and vkQuake; with its glow where one is there.
	made m;
	m.registered();
	m.file("id1/progs/missile.mdl", 1);
	const int tga = m.file("id1/progs/missile.mdl_0.tga");
	const int glow = m.file("id1/progs/missile.mdl_0_glow.tga");
	skin_layout one;
	one.known = true;
	one.images = { 0 };
	answered a = answer(m, "progs/missile.mdl", {}, one);
	for (engine e : { engine::DARKPLACES, engine::FTE, engine::QSS, engine::VKQUAKE })
		EXPECT_EQ(a.by_engine[e].skins, (std::vector<int>{ tga, glow })) << engine_name(e);
	for (engine e : { engine::QUAKESPASM, engine::IRONWAIL, engine::GLQUAKE })
		EXPECT_TRUE(a.by_engine[e].skins.empty()) << engine_name(e);

	// A group: DarkPlaces and FTE look for _0_0; the others draw the
	// group's own images.
	made group;
	group.registered();
	group.file("id1/progs/flame.mdl", 0);
	group.file("id1/progs/flame.mdl_0.tga");
	const int image = group.file("id1/progs/flame.mdl_0_1.png");
	skin_layout grouped;
	grouped.known = true;
	grouped.images = { 2 };
	a = answer(group, "progs/flame.mdl", {}, grouped);
	EXPECT_EQ(a.by_engine[engine::DARKPLACES].skins, (std::vector<int>{ image }));
	EXPECT_EQ(a.by_engine[engine::FTE].skins, (std::vector<int>{ image }));
	EXPECT_TRUE(a.by_engine[engine::QSS].skins.empty());
	EXPECT_TRUE(a.by_engine[engine::VKQUAKE].skins.empty());

	// vkQuake refuses a .lmp, and one below the model's folder; FTE takes
	// the highest folder's, QuakeSpasm-Spiked the first name found.
	made where;
	where.registered();
	where.file("mymod/progs/missile.mdl", 1);
	const int old = where.file("id1/progs/missile.mdl_0.tga");
	const int textures = where.file("mymod/textures/progs/missile.mdl_0.png");
	slots_request mod;
	mod.mods = { "mymod" };
	a = answer(where, "progs/missile.mdl", mod, one);
	EXPECT_EQ(a.by_engine[engine::FTE].skins, (std::vector<int>{ textures }));
	EXPECT_EQ(a.by_engine[engine::QSS].skins, (std::vector<int>{ old }));
	EXPECT_EQ(a.by_engine[engine::VKQUAKE].skins, (std::vector<int>{ textures }));
	EXPECT_EQ(a.by_engine[engine::DARKPLACES].skins, (std::vector<int>{ old }));
	made lmp;
	lmp.registered();
	lmp.file("id1/progs/missile.mdl", 1);
	const int palette = lmp.file("id1/progs/missile.mdl_0.lmp");
	a = answer(lmp, "progs/missile.mdl", {}, one);
	EXPECT_TRUE(a.by_engine[engine::VKQUAKE].skins.empty());
	EXPECT_EQ(a.by_engine[engine::VKQUAKE].refused_skin, palette);
	EXPECT_EQ(a.by_engine[engine::DARKPLACES].skins, (std::vector<int>{ palette }));
}

TEST(Slots, EveryNameOfAModelIsASlotInLowerCase)
{
	made m;
	m.registered();
	m.file("id1/progs/Player.MDL");
	m.file("id1/pak0.pak:progs/player.mdl");
	m.file("id1/progs/skin.tga");
	const answered a = answer(m, "progs/player.mdl");
	ASSERT_EQ(a.all.size(), 1u);
	EXPECT_EQ(a.all[0].name, "progs/player.mdl");
	EXPECT_EQ(a.all[0].copies.size(), 2u);
	// The engines asked for alone, of those whose base folder is there.
	slots_request one;
	one.engines = { engine::FTE, engine::UHEXEN2 };
	EXPECT_EQ(engines_for(m.tree, one), (std::vector<engine>{ engine::FTE }));
}

}  // namespace

namespace {

// The notes of the slot `slot`, by code, each with its text.
std::multimap<std::string, std::string> notes_of(const made &m, const std::string &slot,
    const skin_layout &layout, bool alpha = false, const slots_request &request = {})
{
	std::vector<engine_search> searches;
	for (engine e : engines_for(m.tree, request))
		searches.push_back(make_search(m.tree, e, request));
	const tree_index index = index_tree(m.tree);
	std::multimap<std::string, std::string> notes;
	for_each_slot(
	    m.tree, index, searches, [&](int) { return layout; },
	    [&](const slot_answer &answer) {
		    if (answer.name != slot)
			    return;
		    for (const check_note &n : slot_notes(
			     m.tree, index, searches, answer, "q", game::QUAKE,
			     [&](int) { return layout; }, [&](int) { return alpha; }))
			    notes.insert({ n.code, n.text });
	    });
	return notes;
}

bool has_note(const std::multimap<std::string, std::string> &notes, const std::string &code,
    const std::string &part)
{
	const auto [first, last] = notes.equal_range(code);
	for (auto it = first; it != last; ++it)
		if (it->second.find(part) != std::string::npos)
			return true;
	return false;
}

TEST(SlotNotes, WhatExternalSkinsLose)
{
	// The player's model, a group for skin 1, images for skins 0 to 2.
	made m;
	m.registered();
	m.file("id1/progs/player.mdl", 0);
	m.file("id1/progs/player.mdl_0.tga");
	m.file("id1/progs/player.mdl_1.tga");  // of a group: no engine draws it
	m.file("id1/progs/player.mdl_2.tga");  // past the model's two skins
	m.file("id1/progs/player_0.tga");  // named as no engine names one
	m.file("id1/progs/player.mdl_0.skin");
	skin_layout layout;
	layout.known = true;
	layout.images = { 0, 2 };
	layout.glows = true;
	const auto notes = notes_of(m, "progs/player.mdl", layout, true);
	EXPECT_TRUE(has_note(notes, "skin-no-glow",
	    "QuakeSpasm-Spiked and DarkPlaces draw q/id1/progs/player.mdl_0.tga with no _glow or "
	    "_luma image"))
	    << notes.size();
	EXPECT_TRUE(has_note(notes, "skin-no-glow", "; FTE keeps them glowing over it (inferred)"));
	EXPECT_TRUE(
	    has_note(notes, "skin-colours", "with no _pants and _shirt images: the players lose"));
	EXPECT_TRUE(has_note(notes, "skin-colours", "vkQuake draws the player's own skin"));
	EXPECT_TRUE(has_note(notes, "skin-group",
	    "skin 1 is a group: q/id1/progs/player.mdl_1.tga is drawn by no engine (DarkPlaces and "
	    "FTE look for progs/player.mdl_1_0"));
	EXPECT_TRUE(has_note(notes, "skin-extra",
	    "DarkPlaces adds q/id1/progs/player.mdl_2.tga as skins past the model's 2"));
	EXPECT_TRUE(has_note(notes, "skin-unread",
	    "q/id1/progs/player_0.tga is read by no engine: they look for progs/player.mdl_0"));
	EXPECT_TRUE(
	    has_note(notes, "skin-file", "q/id1/progs/player.mdl_0.skin: DarkPlaces and FTE"));
	EXPECT_TRUE(has_note(notes, "skin-alpha",
	    "has an alpha channel and the model is not holey: DarkPlaces draws it blended"));
}

TEST(SlotNotes, ReplacementsAndTheirSettings)
{
	// An IQM beside the model: QuakeSpasm-Spiked draws it with Replacement
	// Models on, with its own flags; FTE does not try .iqm.
	made m;
	m.registered();
	m.file("id1/progs/missile.mdl", 1);
	m.file("id1/progs/missile.iqm", 8, "INTERQUAKEMODEL", 2);
	const answered a = answer(m, "progs/missile.mdl");
	EXPECT_EQ(a.by_engine.at(engine::FTE).replacement, -1);
	EXPECT_EQ(a.by_engine.at(engine::QSS).would_flags, 8u);
	const auto notes = notes_of(m, "progs/missile.mdl", {});
	EXPECT_TRUE(has_note(notes, "replacement",
	    "with Replacement Models (r_replacemodels \"iqm md5mesh md3\") on, QuakeSpasm-Spiked "
	    "would draw q/id1/progs/missile.iqm in place of the .mdl, with the flags 0x00000008 "
	    "(rotate)"));
	// An MD5 mesh beside a model of no Quake flags' format: the engines that
	// take its flags from the .mdl give it none.
	made md5;
	md5.registered();
	md5.file("id1/progs/ogre.mdl", 0x4000);
	md5.flagless("id1/progs/ogre.md5mesh", "MD5mesh");
	const auto drawn = notes_of(md5, "progs/ogre.mdl", {});
	EXPECT_TRUE(has_note(drawn, "replacement",
	    "ironwail, vkQuake and FTE draw q/id1/progs/ogre.md5mesh in place of the .mdl, as shipped "
	    "(r_enhancedmodels and gl_load24bit turn it off)"));
	EXPECT_EQ(drawn.count("replacement-flags"), 0u);
}

TEST(SlotNotes, AnOrderTheEngineDoesNotDefine)
{
	// Two PAKs of no number both hold the name: QuakeSpasm-Spiked reads them
	// as the folder lists them.
	made m;
	m.registered();
	m.file("id1/aaa.pak:progs/missile.mdl", 1);
	m.file("id1/zzz.pak:progs/missile.mdl", 8);
	const auto notes = notes_of(m, "progs/missile.mdl", {});
	EXPECT_TRUE(has_note(notes, "order-undefined",
	    "q/id1/aaa.pak and q/id1/zzz.pak hold it, and QuakeSpasm-Spiked reads them in the order "
	    "their folder lists them, which is not defined"));
	// The engines that read only numbered PAKs read neither.
	EXPECT_TRUE(
	    has_note(notes, "not-loaded", "only the PAKs named pak0.pak, pak1.pak and on are"));
}

}  // namespace
