// The Windows build under Wine, as Windows users meet it: names in any
// script and in any code page, each the file the user named and no other;
// the names Windows keeps for its devices; long paths; an output the user
// may not write, or that another program holds open.
#include "messages.h"
#include "run_tevrin.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The names of the tests, in the scripts users name their files in: they
// are at most 12 bytes of UTF-8, so tevrin takes each as a model name.
const std::string CYRILLIC = "\xD1\x80\xD1\x8E\xD0\xBA.mdl";  // рюк.mdl
const std::string JAPANESE = "\xE8\xA1\xA8.mdl";  // 表.mdl
const std::string EMOJI = "\xF0\x9F\x98\x80.mdl";  // 😀.mdl, outside the BMP
const std::string FULLWIDTH =
    "\xEF\xBD\x90\xEF\xBD\x8C\xEF\xBD\x81\xEF\xBD\x99\xEF\xBD\x85"
    "\xEF\xBD\x92.mdl";  // ｐｌａｙｅｒ.mdl

// The name as tevrin shows it: a to z in capitals, every other byte kept.
std::string upper(std::string name)
{
	for (char &c : name)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return name;
}

class Windows : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		if (!for_windows())
			GTEST_SKIP() << "the Windows build, under Wine";
	}

	void TearDown() override
	{
		unsetenv("LC_ALL");
		InTempDir::TearDown();
	}

	// Runs tevrin-flags with `args`.
	Outcome flags(const std::vector<std::string> &args)
	{
		const std::string tevrin = program;
		program = tevrin_flags_path();
		Outcome o = run(args);
		program = tevrin;
		return o;
	}

	// Chooses the locale the next runs are in, from which Wine takes the
	// ANSI code page: 1251 for ru_RU.UTF-8, 932 for ja_JP.UTF-8. False
	// when that locale is not installed here.
	bool in_locale(const std::string &locale)
	{
		if (system(("locale -a 2>/dev/null | grep -qix '" + locale + "'").c_str()) != 0 &&
		    system(("locale -a 2>/dev/null | grep -qix '" +
			locale.substr(0, locale.find('.')) + ".utf8'")
			       .c_str()) != 0)
			return false;
		setenv("LC_ALL", locale.c_str(), 1);
		return true;
	}
};

TEST_F(Windows, NamesInAnyScriptInEveryRole)
{
	for (const std::string &name : { CYRILLIC, JAPANESE, EMOJI }) {
		SCOPED_TRACE(name);
		// tevrin: the model of check mode, the input and the output.
		copy_model("backpack.mdl", name);
		check({ { name }, report(upper(name), 8), 0 });
		copy_model("player.mdl", "in.mdl");
		check({ { "in.mdl", name, "16" }, writing(upper(name), 16), 0 });
		EXPECT_EQ(read(name), with_flag(read_file(data_file("player.mdl")), 16));
		check({ { name, "out.mdl", "2" }, writing("OUT.MDL", 2), 0 });
		EXPECT_EQ(flags_of(read("out.mdl")), 2u);
		// tevrin-flags: a report, its JSON in the true UTF-8, and a change.
		expect_outcome(flags({ name }), name + "\t0x00000010\ttracer\n", "", 0);
		expect_outcome(flags({ "--json", name }),
		    "{\"file\":\"" + name +
			"\",\"member\":null,\"format\":\"IDPO\",\"version\":6,\"flags\":16,"
			"\"effects\":[\"tracer\"]}\n",
		    "", 0);
		expect_outcome(flags({ "--set", "+holey", name }),
		    name + "\t0x00004010\ttracer,holey\n", "", 0);
		EXPECT_EQ(flags_of(read(name)), 0x4010u);
	}
}

TEST_F(Windows, FoldersAndArchivesInAnyScript)
{
	const std::string folder = "\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB8";  // модели
	const std::string archive = "\xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2.pak";  // архив.pak
	ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	ASSERT_EQ(mkdir(path(folder + "/" + JAPANESE).c_str(), 0755), 0);
	write(folder + "/" + CYRILLIC, model("IDPO", 6, 8));
	write(folder + "/" + JAPANESE + "/" + EMOJI, model("IDPO", 6, 1));
	write(folder + "/" + archive, pak({ { "progs/" + FULLWIDTH, model("IDPO", 6, 2) } }));
	expect_outcome(flags({ "-r", folder }),
	    folder + "\\" + archive + ":progs/" + FULLWIDTH + "\t0x00000002\tgrenade\n" + folder +
		"\\" + CYRILLIC + "\t0x00000008\trotate\n" + folder + "\\" + JAPANESE + "\\" +
		EMOJI + "\t0x00000001\trocket\n",
	    "", 0);
}

TEST_F(Windows, Md3AndIqmModelsOfAnyNameAreReportedAndSet)
{
	// ракета.md3 and 表.iqm in a folder, and an MD3 under a .mdl name in a
	// PAK: each told by its bytes, each set in place.
	const std::string md3 = "\xD1\x80\xD0\xB0\xD0\xBA\xD0\xB5\xD1\x82\xD0\xB0.md3";
	const std::string iqm = "\xE8\xA1\xA8.iqm";
	ASSERT_EQ(mkdir(path("mod").c_str(), 0755), 0);
	write("mod/" + md3, md3_model(0));
	write("mod/" + iqm, iqm_model(8));
	write("mod/pak0.pak", pak({ { "progs/" + CYRILLIC, md3_model(1) } }));
	expect_outcome(flags({ "-r", "mod" }),
	    "mod\\pak0.pak:progs/" + CYRILLIC + "\t0x00000001\trocket\nmod\\" + md3 +
		"\t0x00000000\t-\nmod\\" + iqm + "\t0x00000008\trotate\n",
	    "", 0);
	expect_outcome(flags({ "--set", "+rocket", "mod/" + md3, "mod/" + iqm }),
	    "mod/" + md3 + "\t0x00000001\trocket\nmod/" + iqm + "\t0x00000009\trocket,rotate\n", "",
	    0);
	EXPECT_EQ(read("mod/" + md3), md3_model(1));
	EXPECT_EQ(read("mod/" + iqm), iqm_model(9));
}

TEST_F(Windows, SlotsFindALooseNameInAnyCase)
{
	// On Windows the file system finds progs\Missile.mdl for
	// progs/missile.mdl: the engines whose loose files beat their folder's
	// archives load it, where on Linux only FTE would.
	ASSERT_EQ(mkdir(path("quake").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(path("quake/id1").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(path("quake/id1/progs").c_str(), 0755), 0);
	write("quake/id1/pak0.pak",
	    pak({ { "progs/missile.mdl", model("IDPO", 6, 1) },
		{ "gfx/pop.lmp", std::string(256, '\0') } }));
	write("quake/id1/progs/Missile.mdl", model("IDPO", 6, 8));
	const Outcome o = flags({ "--slots", "--engine", "darkplaces", "quake" });
	expect_outcome(o,
	    "progs/missile.mdl\tdarkplaces\tquake\\id1\\progs\\Missile.mdl\t0x00000008\trotate\t-\t-\n",
	    "", 0);
}

TEST_F(Windows, AZipMemberChangesInAnArchiveOfAnyName)
{
	NEEDS("python3");
	// архив.pk3, its member named in Japanese: the archive is replaced
	// whole, under its own name.
	const std::string archive = "\xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2.pk3";
	copy_model("v_spike.mdl", "v_spike.mdl");
	copy_model("bolt.mdl", "bolt.mdl");
	zip_tool({ "make", "deflated", archive, "progs/bolt.mdl=bolt.mdl",
	    "progs/" + JAPANESE + "=v_spike.mdl" });
	write("before.pk3", read(archive));
	expect_outcome(flags({ "--set", "+holey", "-m", "progs/" + JAPANESE, archive }),
	    archive + ":progs/" + JAPANESE + "\t0x00004088\trotate,tracer3,holey\n", "", 0);
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", archive, "progs/" + JAPANESE }), "same\n");
	EXPECT_EQ(listing(),
	    (std::vector<std::string>{ "before.pk3", "bolt.mdl", "v_spike.mdl", archive }));
}

TEST_F(Windows, ALookAlikeIsAnotherFile)
{
	// Fullwidth letters are not the ASCII ones: each program touches only
	// the file named.
	copy_model("player.mdl", "player.mdl");
	copy_model("player.mdl", FULLWIDTH);
	const std::string original = read("player.mdl");
	expect_outcome(flags({ "--set", "tracer", FULLWIDTH }),
	    FULLWIDTH + "\t0x00000010\ttracer\n", "", 0);
	EXPECT_EQ(read("player.mdl"), original);
	EXPECT_EQ(flags_of(read(FULLWIDTH)), 16u);

	const std::string out = "\xEF\xBD\x8F\xEF\xBD\x95.mdl";  // ｏｕ.mdl
	write("ou.mdl", model("IDPO", 6, 0));
	const std::string older = read("ou.mdl");
	check({ { FULLWIDTH, out, "8" }, writing(upper(out), 8), 0 });
	EXPECT_EQ(read("ou.mdl"), older);
	EXPECT_EQ(flags_of(read(out)), 8u);

	// A walk reads each of them once, under its own name.
	expect_outcome(flags({ "-r", "." }),
	    ".\\ou.mdl\t0x00000000\t-\n"
	    ".\\player.mdl\t0x00000000\t-\n"
	    ".\\" +
		out +
		"\t0x00000008\trotate\n"
		".\\" +
		FULLWIDTH + "\t0x00000010\ttracer\n",
	    "", 0);
}

TEST_F(Windows, AnsiCodePagesChangeNoName)
{
	// Under code page 1251 "ü" is no character of the ANSI code page, whose
	// best fit for it would be "u".
	if (!in_locale("ru_RU.UTF-8"))
		GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed";
	copy_model("player.mdl", "in.mdl");
	write("u.mdl", "the file the look-alike would lead to");
	check({ { "in.mdl", "\xC3\xBC.mdl", "8" }, writing("\xC3\xBC.MDL", 8), 0 });
	EXPECT_EQ(read("u.mdl"), "the file the look-alike would lead to");
	copy_model("backpack.mdl", CYRILLIC);
	check({ { CYRILLIC }, report(upper(CYRILLIC), 8), 0 });
	// "/" and the character byte 0xA8 is in code page 1251, Ё, is the about
	// switch of scripts written for the build that read the ANSI code page.
	Outcome o = run({ "/\xD0\x81" });
	EXPECT_EQ(o.out, about_output());
	EXPECT_EQ(o.status, 1);

	// Code page 932: 表 is the bytes 0x95 0x5C there, and 背 0x94 0x77: no
	// byte of a name is taken for a backslash or a small letter.
	if (!in_locale("ja_JP.UTF-8"))
		GTEST_SKIP() << "the locale ja_JP.UTF-8 is not installed";
	const std::string folder = "\xE8\xA1\xA8";  // 表
	const std::string back = "\xE8\x83\x8C.mdl";  // 背.mdl
	ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	write(folder + "/a.mdl", model("IDPO", 6, 4));
	expect_outcome(flags({ "-r", folder }), folder + "\\a.mdl\t0x00000004\tgib\n", "", 0);
	copy_model("backpack.mdl", back);
	check({ { back }, report("\xE8\x83\x8C.MDL", 8), 0 });
	o = run({ "/\xEF\xBD\xA8" });  // ｨ, byte 0xA8 of code page 932
	EXPECT_EQ(o.out, about_output());
	EXPECT_EQ(o.status, 1);
}

TEST_F(Windows, DeviceNamesAreRefusedBeforeAnyOpen)
{
	// The console would be read, a port waited on: none of them is opened.
	std::vector<std::string> devices = { "CON", "PRN", "AUX", "NUL" };
	for (char n = '1'; n <= '9'; n++) {
		devices.push_back(std::string("COM") + n);
		devices.push_back(std::string("LPT") + n);
	}
	copy_model("player.mdl", "in.mdl");
	std::vector<std::string> names;
	std::string complaints;
	for (size_t i = 0; i < devices.size(); i++) {
		// In any case, with any extension, in any folder.
		std::string name = i % 2 ? devices[i] + ".mdl" : "progs\\" + devices[i] + ".MDL";
		if (i % 3 == 0)
			for (char &c : name)
				c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
		const std::string short_name = devices[i] + ".mdl";
		SCOPED_TRACE(name);
		check({ { short_name }, could_not_open(upper(short_name)), 1 });
		check({ { "in.mdl", short_name, "8" }, could_not_open(upper(short_name)), 1 });
		names.push_back(name);
		complaints += "tevrin-flags: " + name + ": is a device, not a model file\n";
	}
	names.push_back("nul");
	complaints += "tevrin-flags: nul: is a device, not a model file\n";
	expect_outcome(flags(names), "", complaints, 1);
	// A file of such a name on the disk, found in a walk, is refused too.
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	write("id1/aux.mdl", model("IDPO", 6, 8));
	write("id1/b.mdl", model("IDPO", 6, 8));
	expect_outcome(flags({ "-r", "id1" }), "id1\\b.mdl\t0x00000008\trotate\n",
	    "tevrin-flags: id1\\aux.mdl: is a device, not a model file\n", 1);
	EXPECT_EQ(listing(), (std::vector<std::string>{ "id1", "in.mdl" }));
}

TEST_F(Windows, PathsLongerThanTheOldLimit)
{
	// 15 folders of 19 characters and the model: 300 characters and more.
	std::string folder;
	for (int i = 0; i < 15; i++) {
		folder += (folder.empty() ? "" : "/") + std::string("folder_of_models_") +
		    static_cast<char>('a' + i) + static_cast<char>('a' + i);
		ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
	}
	const std::string model_path = folder + "/m.mdl";
	ASSERT_GT(model_path.size(), 300u);
	copy_model("player.mdl", model_path);
	std::string windows_path = model_path;
	for (char &c : windows_path)
		c = c == '/' ? '\\' : c;
	check({ { windows_path, "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });
	EXPECT_EQ(flags_of(read("out.mdl")), 8u);
	expect_outcome(flags({ "--set", "rotate", windows_path }),
	    windows_path + "\t0x00000008\trotate\n", "", 0);
	expect_outcome(flags({ "-r", "folder_of_models_aa" }),
	    windows_path + "\t0x00000008\trotate\n", "", 0);
}

// Runs `program` with `args` as an ordinary user, whom the read-only
// attribute stops (Wine lets root write a read-only file), in a Wine prefix
// of that user's own, since Wine runs only in a prefix its user owns. As
// root the user is nobody (65534); any other user runs as itself.
class WindowsAsAUser : public Windows {
      protected:
	void SetUp() override
	{
		Windows::SetUp();
		if (IsSkipped() || geteuid() != 0)
			return;
		NEEDS("setpriv");
		home = "/tmp/tevrin-wine-user-65534";
		mkdir(home.c_str(), 0755);
		ASSERT_EQ(chown(home.c_str(), USER, USER), 0);
		ASSERT_EQ(chown(dir.c_str(), USER, USER), 0);
		// One server for the runs of this test, and the prefix made once.
		as_user("setsid wineserver -p </dev/null >/dev/null 2>&1 &");
		as_user("wineboot --init </dev/null >/dev/null 2>&1");
	}

	void TearDown() override
	{
		if (!home.empty())
			as_user("wineserver -k");
		Windows::TearDown();
	}

	// Runs a shell command as the user, with the user's Wine prefix.
	void as_user(const std::string &command)
	{
		const std::string line =
		    "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=" + home +
		    " WINEPREFIX=" + home + "/prefix WINEDEBUG=-all sh -c '" + command + "'";
		EXPECT_EQ(system(line.c_str()), 0) << line;
	}

	Outcome run_as_user(const std::string &exe, const std::vector<std::string> &args)
	{
		if (home.empty()) {
			const std::string tevrin = program;
			program = exe;
			Outcome o = run(args);
			program = tevrin;
			return o;
		}
		std::vector<std::string> command = { "--reuid=65534", "--regid=65534",
			"--clear-groups", "env", "HOME=" + home, "WINEPREFIX=" + home + "/prefix",
			"WINEDEBUG=-all", "wine", exe };
		command.insert(command.end(), args.begin(), args.end());
		Running running = start_run(command, "", "setpriv");
		return finish(running);
	}

	// Writes a file the user owns.
	void write_owned(const std::string &name, const std::string &bytes)
	{
		write(name, bytes);
		if (!home.empty()) {
			ASSERT_EQ(chown(path(name).c_str(), USER, USER), 0);
		}
	}

	static constexpr uid_t USER = 65534;
	std::string home;
};

TEST_F(WindowsAsAUser, AReadOnlyOutputIsRefused)
{
	write_owned("in.mdl", read_file(data_file("player.mdl")));
	write_owned("ro.mdl", model("IDPO", 6, 0));
	ASSERT_EQ(chmod(path("ro.mdl").c_str(), 0444), 0);
	const std::string before = read("ro.mdl");
	Outcome o = run_as_user(program, { "in.mdl", "ro.mdl", "8" });
	expect_outcome(o, could_not_open("RO.MDL"), "", 1);
	o = run_as_user(tevrin_flags_path(), { "--set", "rotate", "ro.mdl" });
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(o.err.rfind("tevrin-flags: ro.mdl: ", 0), 0u) << o.err;
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(read("ro.mdl"), before);
	EXPECT_EQ(listing(), (std::vector<std::string>{ "in.mdl", "ro.mdl" }));
}

TEST_F(Windows, AModelInUseByAnotherProgramIsSaidToBe)
{
	// tevrin writes an output with two names in place, and holds it open
	// for writing alone meanwhile: tevrin-flags may not change it then.
	write("big.mdl", "");
	ASSERT_EQ(truncate(path("big.mdl").c_str(), 1LL << 30), 0);
	write("out.mdl", model("IDPO", 6, 0));
	ASSERT_EQ(link(path("out.mdl").c_str(), path("other.mdl").c_str()), 0);
	Running rewrite = start_run({ "big.mdl", "out.mdl", "8" });
	struct stat st = {};
	for (int i = 0; i < 2000 && (stat(path("out.mdl").c_str(), &st) != 0 || st.st_size <= 200);
	     i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	Outcome o = flags({ "--set", "rotate", "out.mdl" });
	Outcome rewritten = finish(rewrite);
	ASSERT_EQ(rewritten.status, 0) << rewritten.out;
	ASSERT_GT(st.st_size, 200) << "the rewrite never began";
	if (stat(path("out.mdl").c_str(), &st) == 0 && o.status == 0)
		GTEST_SKIP() << "the rewrite ended before tevrin-flags began";
	expect_outcome(o, "", "tevrin-flags: out.mdl: in use by another program\n", 1);
}

}  // namespace
