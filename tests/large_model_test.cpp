// A model of 4 GiB and more: the flag byte is replaced once, at offset 76,
// and nowhere else. Slow: it writes a 4 GiB output.
#include "messages.h"
#include "run_tevrin.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using LargeModel = InTempDir;

TEST_F(LargeModel, RewriteOfFourGibibytesChangesByte76Alone)
{
	const off_t size = (off_t{ 1 } << 32) + 100;
	// The output is written out in full: 4 GiB must be free, and some more.
	struct statvfs disk;
	ASSERT_EQ(statvfs(dir.c_str(), &disk), 0);
	if (static_cast<double>(disk.f_bavail) * disk.f_frsize < 6.0 * (1 << 30))
		GTEST_SKIP() << "less than 6 GiB free in " << dir;
	int fd = open(path("in.mdl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	ASSERT_GE(fd, 0);
	const std::string head = fake_model(100, 0);
	ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), 100);
	// The same 100 bytes at 2^32: a 32-bit position counter would put the
	// flag into the byte 2^32 + 76 as well.
	ASSERT_EQ(pwrite(fd, head.data(), head.size(), size - 100), 100);
	ASSERT_EQ(ftruncate(fd, size), 0);
	close(fd);

	check({ { "in.mdl", "out.mdl", "8" }, writing("OUT.MDL", 8), 0 });

	// cmp -l lists every differing byte: its number from 1, then both in octal.
	std::string command = "cmp -l " + path("in.mdl") + " " + path("out.mdl");
	std::vector<std::string> differences;
	if (FILE *p = popen(command.c_str(), "r")) {
		long offset;
		unsigned was, now;
		while (fscanf(p, "%ld %o %o", &offset, &was, &now) == 3)
			differences.push_back(std::to_string(offset - 1) + ": " +
			    std::to_string(was) + " -> " + std::to_string(now));
		pclose(p);
	}
	EXPECT_EQ(differences, std::vector<std::string>{ "76: 0 -> 8" });
}

}  // namespace
