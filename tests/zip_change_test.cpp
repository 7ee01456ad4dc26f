// tevrin-flags --set --member on zip archives: the archive replaced whole,
// with its selected members changed and every other byte as it was, or
// left as it is; made by Python's zipfile, Info-ZIP's zip and 7-Zip, and
// read back by the same three and by tests/zip_tool.py.
#include "run_tevrin.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class ZipChange : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		NEEDS("python3");
		program = tevrin_flags_path();
		for (const char *m : { "bolt.mdl", "v_spike.mdl", "player.mdl", "backpack.mdl" })
			copy_model(m, m);
	}

	// Runs `command` in the folder with a shell: its status.
	int shell(const std::string &command)
	{
		return system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str());
	}

	// Checks that the readers of zip archives installed here, Info-ZIP's
	// unzip and 7-Zip, accept `archive`.
	void readers_accept(const std::string &archive)
	{
		if (installed("unzip")) {
			EXPECT_EQ(shell("unzip -tq " + archive), 0) << "unzip -t";
		}
		if (installed("7z")) {
			EXPECT_EQ(shell("7z t " + archive), 0) << "7z t";
		}
	}

	// The four members most archives here hold, in this order.
	const std::vector<std::string> members = { "progs/bolt.mdl=bolt.mdl",
		"progs/v_spike.mdl=v_spike.mdl", "progs/player.mdl=player.mdl",
		"progs/v_shot.mdl=backpack.mdl" };
	const std::string changed_rows =
	    "a.pk3:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n"
	    "a.pk3:progs/v_shot.mdl\t0x00004008\trotate,holey\n";
};

TEST_F(ZipChange, EveryOtherByteIsKeptWhoeverMadeTheArchive)
{
	std::vector<std::string> makers = { "stored", "deflated", "deflated1", "deflated9", "zip64",
		"descriptor", "comment", "extra", "stub" };
	if (installed("zip"))
		makers.push_back("Info-ZIP zip -9");
	if (installed("7z"))
		makers.push_back("7-Zip");
	// Under Wine, whose every run takes a second, a few of them.
	if (for_windows())
		makers = { "deflated", "zip64", "descriptor" };
	for (const std::string &maker : makers) {
		SCOPED_TRACE(maker);
		unlink(path("a.pk3").c_str());
		if (maker == "Info-ZIP zip -9" || maker == "7-Zip") {
			ASSERT_EQ(shell("rm -rf progs && mkdir progs && cp bolt.mdl v_spike.mdl "
					"player.mdl progs/ && cp backpack.mdl progs/v_shot.mdl"),
			    0);
			ASSERT_EQ(shell(maker == "7-Zip" ?
					  "7z a -tzip a.pk3 progs/bolt.mdl "
					  "progs/v_spike.mdl progs/player.mdl "
					  "progs/v_shot.mdl" :
					  "zip -q -9 a.pk3 progs/bolt.mdl progs/v_spike.mdl "
					  "progs/player.mdl progs/v_shot.mdl"),
			    0);
		} else {
			std::vector<std::string> args = { "make", maker, "a.pk3" };
			args.insert(args.end(), members.begin(), members.end());
			zip_tool(args);
		}
		const std::string before = read("a.pk3");
		write("before.pk3", before);
		// The rows come in the order of the archive's directory, which 7-Zip
		// sorts by name.
		const bool sorted = maker == "7-Zip";
		check({ { "--set", "+holey", "--member", "progs/v_*.mdl", "a.pk3" },
		    sorted ? "a.pk3:progs/v_shot.mdl\t0x00004008\trotate,holey\n"
			     "a.pk3:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n" :
			     changed_rows,
		    0 });
		EXPECT_EQ(zip_tool({ "compare", "before.pk3", "a.pk3", "progs/v_spike.mdl",
			      "progs/v_shot.mdl" }),
		    "same\n");
		readers_accept("a.pk3");
		const std::string bolt = "a.pk3:progs/bolt.mdl\t0x00000000\t-\n",
				  player = "a.pk3:progs/player.mdl\t0x00000000\t-\n",
				  spike =
				      "a.pk3:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n",
				  shot = "a.pk3:progs/v_shot.mdl\t0x00004008\trotate,holey\n";
		check({ { "a.pk3" },
		    sorted ? bolt + player + shot + spike : bolt + spike + player + shot, 0 });
		// As JSON, and back: a second change of one of them.
		check({ { "--json", "--set", "-holey", "-m", "*v_shot*", "a.pk3" },
		    "{\"file\":\"a.pk3\",\"member\":\"progs/v_shot.mdl\",\"format\":\"IDPO\","
		    "\"version\":6,\"flags\":8,\"effects\":[\"rotate\"]}\n",
		    0 });
		readers_accept("a.pk3");
	}
}

TEST_F(ZipChange, AnArchiveWhoseValuesStayIsNotWritten)
{
	std::vector<std::string> args = { "make", "deflated", "a.pk3" };
	args.insert(args.end(), members.begin(), members.end());
	zip_tool(args);
	struct stat before, after;
	ASSERT_EQ(stat(path("a.pk3").c_str(), &before), 0);
	// The time to the nanosecond, which struct stat names differently on
	// Linux and macOS.
	const auto modified = std::filesystem::last_write_time(path("a.pk3"));
	const std::string bytes = read("a.pk3");
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	check({ { "--set", "+rotate", "-m", "*v_*", "a.pk3" },
	    "a.pk3:progs/v_spike.mdl\t0x00000088\trotate,tracer3\n"
	    "a.pk3:progs/v_shot.mdl\t0x00000008\trotate\n",
	    0 });
	ASSERT_EQ(stat(path("a.pk3").c_str(), &after), 0);
	EXPECT_EQ(read("a.pk3"), bytes);
	EXPECT_EQ(after.st_ino, before.st_ino);
	EXPECT_EQ(after.st_mtime, before.st_mtime);
	EXPECT_EQ(modified, std::filesystem::last_write_time(path("a.pk3")));
	// Without --member, a zip archive is refused, as a PAK is.
	expect_outcome(run({ "--set", "+holey", "a.pk3" }), "",
	    "tevrin-flags: a.pk3: is a zip archive: --set changes its models with --member\n", 1);
	EXPECT_EQ(read("a.pk3"), bytes);
}

TEST_F(ZipChange, AMemberAtFaultIsRefusedAndTheOthersChanged)
{
	const std::pair<std::string, std::string> faults[] = {
		{ "method",
		    "is compressed by method 12, which tevrin-flags does not read (it reads stored "
		    "and deflated members)" },
		{ "encrypted", "is encrypted" },
		{ "local", "its local header disagrees with the directory" },
		{ "crc", "its data fails its CRC-32: it is damaged already, and is left as it is" },
		{ "size", "its data inflates to fewer bytes than the directory says" },
		{ "descriptor", "its data descriptor disagrees with the directory" },
	};
	for (const auto &[fault, message] : faults) {
		SCOPED_TRACE(fault);
		zip_tool({ "faulty", fault, "f.pk3", "player.mdl", "v_spike.mdl" });
		write("before.pk3", read("f.pk3"));
		expect_outcome(run({ "--set", "+holey", "-m", "*", "f.pk3" }),
		    "f.pk3:progs/good.mdl\t0x00004000\tholey\n",
		    "tevrin-flags: f.pk3:progs/bad.mdl: " + message + "\n", 1);
		// The member at fault keeps its bytes, damage and all.
		EXPECT_EQ(zip_tool({ "compare", "before.pk3", "f.pk3", "progs/good.mdl" }),
		    "same\n");
	}
	// A member that is no model whose flags can be written.
	write("qtest.mdl", model("IDPO", 3, 0, 200));
	write("hl.mdl", model("IDST", 10, 0, 200));  // a studio header cut short
	zip_tool({ "make", "stored", "q.pk3", "progs/a.mdl=player.mdl", "progs/q.mdl=qtest.mdl",
	    "progs/h.mdl=hl.mdl" });
	write("before.pk3", read("q.pk3"));
	expect_outcome(run({ "--set", "+holey", "-m", "*", "q.pk3" }),
	    "q.pk3:progs/a.mdl\t0x00004000\tholey\n",
	    "tevrin-flags: q.pk3:progs/q.mdl: QTest model: no flags field\n"
	    "tevrin-flags: q.pk3:progs/h.mdl: too short to be a model\n",
	    1);
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "q.pk3", "progs/a.mdl" }), "same\n");
}

TEST_F(ZipChange, AnArchiveAtFaultIsLeftUntouched)
{
	const std::pair<std::string, std::string> faults[] = {
		{ "unordered",
		    "its central directory does not list its members in the order they lie in the "
		    "archive, which tevrin-flags does not rewrite" },
		{ "overlap", "broken zip archive: a member's data runs into the next member" },
		{ "same",
		    "broken zip archive: two entries of its central directory are one member" },
	};
	for (const auto &[fault, message] : faults) {
		SCOPED_TRACE(fault);
		zip_tool({ "faulty", fault, "f.pk3", "player.mdl", "v_spike.mdl" });
		const std::string before = read("f.pk3");
		expect_outcome(run({ "--set", "+holey", "-m", "*", "f.pk3" }), "",
		    "tevrin-flags: f.pk3: " + message + "\n", 1);
		EXPECT_EQ(read("f.pk3"), before);
	}
	// What the reader refuses, the rewrite refuses: counts that wrap past
	// 65535 without a zip64 record, an end record that points nowhere.
	zip_tool({ "wrapped", "65540", "w.pk3", "bolt.mdl" });
	const std::string wrapped = read("w.pk3");
	Outcome o = run({ "--set", "+holey", "-m", "*m000001.mdl", "w.pk3" });
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(o.err.rfind("tevrin-flags: w.pk3: broken zip archive: its counts disagree with "
			      "its central directory\n",
		      0),
	    0u)
	    << o.err;
	EXPECT_EQ(read("w.pk3"), wrapped);
	const std::string good = zip_of(parts(model("IDPO", 6, 8)));
	write("nowhere.pk3",
	    good.substr(0, good.size() - 6) + little_endian(0x7FFFFFFF) + little_endian_16bit(0));
	const std::string nowhere = read("nowhere.pk3");
	o = run({ "--set", "+holey", "-m", "*", "nowhere.pk3" });
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(read("nowhere.pk3"), nowhere);
	EXPECT_NE(o.err.find("central directory lies outside the archive"), std::string::npos)
	    << o.err;
}

TEST_F(ZipChange, AnArchiveOfMoreThan65535Members)
{
	if (for_windows())
		GTEST_SKIP() << "the same code as on Linux, and a minute under Wine";
	// zip64 counts: the archive stays zip64, and only the member changes.
	zip_tool({ "many", "65540", "m.pk3", "bolt.mdl" });
	write("before.pk3", read("m.pk3"));
	check({ { "--set", "+holey", "-m", "progs/m065539.mdl", "m.pk3" },
	    "m.pk3:progs/m065539.mdl\t0x00004000\tholey\n", 0 });
	EXPECT_EQ(zip_tool({ "compare", "before.pk3", "m.pk3", "progs/m065539.mdl" }), "same\n");
	readers_accept("m.pk3");
}

TEST_F(ZipChange, TheArchiveIsReplacedWholeOrRefused)
{
	POSIX_ONLY("links, owners and modes");
	std::vector<std::string> args = { "make", "deflated", "a.pk3" };
	args.insert(args.end(), members.begin(), members.end());
	zip_tool(args);
	const std::string bytes = read("a.pk3");
	// A hard link: replacing the archive would part its two names.
	ASSERT_EQ(link(path("a.pk3").c_str(), path("b.pk3").c_str()), 0);
	expect_outcome(run({ "--set", "+holey", "-m", "*v_*", "a.pk3" }), "",
	    "tevrin-flags: a.pk3: has more than one hard link, and a zip archive is replaced "
	    "whole, which would part its names: it is left as it is\n",
	    1);
	EXPECT_EQ(read("a.pk3"), bytes);
	unlink(path("b.pk3").c_str());
	// A symbolic link stays one; the archive it leads to is replaced, its
	// mode, owner and group kept.
	ASSERT_EQ(mkdir(path("id1").c_str(), 0755), 0);
	ASSERT_EQ(rename(path("a.pk3").c_str(), path("id1/a.pk3").c_str()), 0);
	ASSERT_EQ(symlink("id1/a.pk3", path("a.pk3").c_str()), 0);
	ASSERT_EQ(chmod(path("id1/a.pk3").c_str(), 0640), 0);
	const bool root = geteuid() == 0;
	if (root) {
		ASSERT_EQ(chown(path("id1/a.pk3").c_str(), 1234, 4321), 0);
	}
	check({ { "--set", "+holey", "-m", "*v_*", "a.pk3" }, changed_rows, 0 });
	struct stat st;
	ASSERT_EQ(lstat(path("a.pk3").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(stat(path("id1/a.pk3").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);
	if (root) {
		EXPECT_EQ(st.st_uid, 1234u);
		EXPECT_EQ(st.st_gid, 4321u);
	}
	EXPECT_EQ(listing(),
	    (std::vector<std::string>{ "a.pk3", "backpack.mdl", "bolt.mdl", "id1", "player.mdl",
		"v_spike.mdl" }));
	// A folder that takes no new file: the archive cannot be replaced.
	const std::string changed = read("id1/a.pk3");
	if (!make_unwritable("id1"))
		GTEST_SKIP() << "no way here to make a folder refuse a new file";
	ASSERT_EQ(chmod(path("id1/a.pk3").c_str(), 0666), 0);
	expect_outcome(run({ "--set", "-holey", "-m", "*v_*", "a.pk3" }), "",
	    "tevrin-flags: a.pk3: its folder takes no new file, and a zip archive is replaced "
	    "whole: it is left as it is\n",
	    1);
	EXPECT_EQ(read("id1/a.pk3"), changed);
}

}  // namespace
