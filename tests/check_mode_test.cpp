// Check mode end to end: one model name, its flag byte reported.
#include "messages.h"
#include "run_tevrin.h"

#include <sys/stat.h>
#include <thread>

namespace {

using CheckMode = InTempDir;

TEST_F(CheckMode, ReportsTheFlagByteOfRealModels)
{
	const std::tuple<std::string, std::string, int> models[] = {
		{ "bolt.mdl", "BOLT.MDL", 0 },
		{ "missile.mdl", "MISSILE.MDL", 1 },
		{ "backpack.mdl", "BACKPACK.MDL", 8 },
		{ "k_spike.mdl", "K_SPIKE.MDL", 64 },
		{ "v_spike.mdl", "V_SPIKE.MDL", 136 },
		{ "player.mdl", "PLAYER.MDL", 0 },
	};
	for (const auto &[model, upper, flag] : models) {
		copy_model(model, model);
		check({ { model }, report(upper, flag), 0 });
		EXPECT_EQ(read(model), read_file(data_file(model))) << model;
	}
}

TEST_F(CheckMode, ReportsByte76AloneAsAnUnsignedNumber)
{
	std::string high_bits_set = fake_model(100, 8);
	high_bits_set[77] = 1;
	high_bits_set[78] = 2;
	high_bits_set[79] = '\xFF';
	const std::pair<std::string, int> models[] = {
		{ fake_model(200, 8), 8 }, { fake_model(200, 128), 128 },
		{ fake_model(200, 255), 255 }, { fake_model(200, 9), 9 },
		{ fake_model(77, 16), 16 },  // byte 76 is the last one
		{ high_bits_set, 8 },  // bytes 77 to 79 are not read
	};
	for (const auto &[bytes, flag] : models) {
		write("M.MDL", bytes);
		check({ { "M.MDL" }, report("M.MDL", flag), 0 });
	}
}

TEST_F(CheckMode, NamesShownUpperCasedAndOpenedAsTyped)
{
	// On a file system that tells case apart, the file the user typed is the
	// one opened; the messages speak of it the DOS way. Windows finds a file
	// whatever the case.
	copy_model("backpack.mdl", "Back.Mdl");
	ASSERT_EQ(mkdir(path("m").c_str(), 0755), 0);
	copy_model("k_spike.mdl", "m/k.mdl");
	write("%n%s.mdl", fake_model(100, 2));
	const Case cases[] = {
		{ { "Back.Mdl" }, report("BACK.MDL", 8), 0 },
		{ { "back.mdl" }, could_not_open("BACK.MDL"), 1, report("BACK.MDL", 8), 0 },
		{ { "m/k.mdl" }, report("M/K.MDL", 64), 0 },
		{ { "nothere.mdl" }, could_not_open("NOTHERE.MDL"), 1 },
		// A name is never taken as a format.
		{ { "%n%s.mdl" }, report("%N%S.MDL", 2), 0 },
		{ { "%s%d%n.mdl" }, could_not_open("%S%D%N.MDL"), 1 },
	};
	for (const auto &c : cases)
		check(c);
}

TEST_F(CheckMode, ModelsWithoutAFlagByteToReport)
{
	ASSERT_EQ(mkdir(path("d.mdl").c_str(), 0755), 0);
	for (size_t size : { 0, 1, 76 }) {
		write("s.mdl", fake_model(size, 0));
		check({ { "s.mdl" }, too_short("S.MDL"), 1 });
	}
	// Windows refuses to open a folder as a file; POSIX opens it, and the
	// read fails.
	check({ { "d.mdl" }, could_not_read("D.MDL"), 1, could_not_open("D.MDL") });
}

TEST_F(CheckMode, ModelFedThroughAPipe)
{
	// A file that cannot seek is read forward to the flag byte.
	POSIX_ONLY("a FIFO");
	ASSERT_EQ(mkfifo(path("p.mdl").c_str(), 0644), 0);
	std::thread feeder([&] { write_file(path("p.mdl"), fake_model(300, 32)); });
	check({ { "p.mdl" }, report("P.MDL", 32), 0 });
	feeder.join();
}

}  // namespace
