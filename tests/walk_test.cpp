// The walk through a folder that -r asks for, on folders made here: what
// it gives, in which order, and what it does not enter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "flags/find/folder.h"
#include "flags/find/walk.h"

namespace {

class Walk : public testing::Test {
      protected:
	void SetUp() override
	{
		char name[] = "/tmp/tevrin-walk-XXXXXX";
		ASSERT_NE(mkdtemp(name), nullptr);
		top = name;
	}
	void TearDown() override
	{
		chmod((top + "/locked").c_str(), 0755);
		ASSERT_EQ(system(("rm -rf '" + top + "'").c_str()), 0);
	}

	void folder_at(const std::string &name) const
	{
		ASSERT_EQ(mkdir((top + "/" + name).c_str(), 0755), 0) << name;
	}
	void file_at(const std::string &name) const
	{
		const int fd = open((top + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
		ASSERT_GE(fd, 0) << name;
		close(fd);
	}

	// What the walk of `top` gives: "FILE path" and "FAIL path", in order.
	std::vector<std::string> walked() const
	{
		opened_file file;
		folder root;
		std::string error;
		std::vector<std::string> seen;
		if (!open_in_folder(nullptr, top, false, &file, &error) ||
		    !folder_of(&file, "top", &root, &error))
			return { "cannot open: " + error };
		walk_visitor visit;
		visit.file = [&](const folder &, const std::string &, const std::string &path,
				 entry_kind) { seen.push_back("FILE " + path); };
		visit.fail = [&](const std::string &path, const std::string &) {
			seen.push_back("FAIL " + path);
		};
		walk_folder(root, "top", visit);
		close_folder(&root);
		return seen;
	}

	std::string top;
};

TEST_F(Walk, GameFilesInTheByteOrderOfTheirPaths)
{
	// A folder's name sorts as if the separator followed it: "a/..." after
	// "a.mdl" and "a-b.mdl" ('-' and '.' are below '/'), before "a0.mdl".
	folder_at("a");
	file_at("a/z.mdl");
	for (const char *name : { "a.mdl", "a-b.mdl", "a0.mdl", "B.MDL", "c.Pk3", "d.pak", "e.pk4",
		 "f.kpf", "g.zip", "h.txt", "mdl", "i.mdl.bak" })
		file_at(name);
	folder_at("deep");
	folder_at("deep/er");
	file_at("deep/er/m.mdl");
	const std::vector<std::string> expected = { "FILE top/B.MDL", "FILE top/a-b.mdl",
		"FILE top/a.mdl", "FILE top/a/z.mdl", "FILE top/a0.mdl", "FILE top/c.Pk3",
		"FILE top/d.pak", "FILE top/deep/er/m.mdl", "FILE top/e.pk4", "FILE top/f.kpf",
		"FILE top/g.zip" };
	EXPECT_EQ(walked(), expected);
}

TEST_F(Walk, NoLinkToAFolderIsEnteredAndAFolderThatCannotBeReadIsSaid)
{
	folder_at("in");
	file_at("in/m.mdl");
	// A link back up would walk in a circle; a link to a file is given.
	ASSERT_EQ(symlink("..", (top + "/in/up").c_str()), 0);
	ASSERT_EQ(symlink("m.mdl", (top + "/in/link.mdl").c_str()), 0);
	folder_at("locked");
	file_at("locked/hidden.mdl");
	ASSERT_EQ(chmod((top + "/locked").c_str(), 0), 0);
	const bool root = geteuid() == 0;  // whom permissions do not stop
	std::vector<std::string> expected = { "FILE top/in/link.mdl", "FILE top/in/m.mdl" };
	expected.push_back(root ? "FILE top/locked/hidden.mdl" : "FAIL top/locked");
	EXPECT_EQ(walked(), expected);
}

}  // namespace
