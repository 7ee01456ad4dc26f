// Every system call the program makes, made to fail in turn. For each
// scenario the program runs once under strace to list the calls it makes
// after start-up (from its first look at the input on), then once more for
// each of those calls with that one call failing. After every run the input
// is as it was, status 0 comes only with the complete output and its line,
// any other status with one of the program's messages, the output name
// holds what it held or the complete new model, and nothing is left beside
// it.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What went wrong in a run, each on a line of its own.
std::string one_a_line(const std::vector<std::string> &wrong)
{
	std::string lines;
	for (const auto &w : wrong)
		lines += "\n    " + w;
	return lines;
}

// The errors to make a call fail with: EIO for every call, and what is
// most likely for each kind besides.
std::vector<std::string> errors_for(const std::string &name)
{
	std::vector<std::string> errors = { "EIO" };
	if (name == "write" || name == "pwrite64" || name == "fdatasync" || name == "fsync")
		errors.push_back("ENOSPC");
	if (name == "copy_file_range")
		errors.insert(errors.end(), { "ENOSPC", "EXDEV", "EOPNOTSUPP" });
	if (name == "openat" || name == "open")
		errors.push_back("EACCES");
	return errors;
}

// A folder as one run finds it, and what that run may leave.
struct Scenario {
	std::vector<std::string> args;
	std::function<void()> setup;
	std::string output;  // the file the output name leads to; empty in check mode
	std::string shown;  // the name the messages show
	bool one_file = false;  // the output is the input under another name
};

class InjectFaults : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		if (std::string why = why_not_under_strace(); !why.empty())
			GTEST_SKIP() << why;
		input = read_file(data_file("player.mdl"));
		other = read_file(data_file("bolt.mdl"));
	}

	// The names in the folder, sorted; a symbolic link with its target.
	std::vector<std::string> entries() const
	{
		std::vector<std::string> names = listing();
		for (auto &name : names)
			if (std::filesystem::is_symlink(path(name)))
				name += " -> " + std::filesystem::read_symlink(path(name)).string();
		return names;
	}

	// Empties the folder and makes it as the scenario starts.
	void reset(const Scenario &s)
	{
		for (const auto &entry : std::filesystem::directory_iterator(dir))
			std::filesystem::remove_all(entry.path());
		write("in.mdl", input);
		s.setup();
	}

	// Runs tevrin under strace, with the extra strace options `options`.
	Outcome traced(const Scenario &s, const std::vector<std::string> &options)
	{
		std::vector<std::string> args = { "-f", "-qq" };
		args.insert(args.end(), options.begin(), options.end());
		args.push_back(program);
		args.insert(args.end(), s.args.begin(), s.args.end());
		Running running = start_run(args, "", "strace");
		return finish(running);
	}

	// What breaks an invariant in the outcome of a run in which `failed`
	// failed; nothing when all hold.
	std::vector<std::string> broken(const Scenario &s, const Outcome &o, const Call &failed,
	    const std::string &before_output, bool output_existed,
	    const std::vector<std::string> &before_listing)
	{
		std::vector<std::string> wrong;
		const bool check_mode = s.output.empty();
		const std::string model = check_mode ? "" : with_flag(input, 8);
		const std::string success = check_mode ? report("IN.MDL", 0) : writing(s.shown, 8);
		std::vector<std::string> failures;
		// Closing the model after its report is the last thing check mode
		// does; when that fails, the status is 255 after the report.
		if (check_mode)
			failures = { could_not_open("IN.MDL"), could_not_read("IN.MDL"),
				o.status == 255 ? success : "" };
		else if (s.one_file)
			failures = { could_not_open("in.mdl"), SAME_NAMES,
				could_not_open(s.shown) };
		else
			failures = { could_not_open("in.mdl"), could_not_open(s.shown),
				could_not_read("in.mdl"),
				writing(s.shown, 8) + could_not_read("in.mdl"),
				could_not_write(s.shown),
				writing(s.shown, 8) + could_not_write(s.shown) };
		// The report itself may be the call that failed, and the removal of
		// an incomplete file.
		const bool report_lost = failed.name == "write" &&
		    failed.line.rfind("write(1,", 0) == 0;
		const bool removal_failed = failed.name == "unlink" || failed.name == "unlinkat";

		if (o.signal != 0)
			wrong.push_back("killed by signal " + std::to_string(o.signal));
		if (read("in.mdl") != input)
			wrong.push_back("the input changed");
		if (o.status == 0 && o.out != success)
			wrong.push_back("status 0 without its line, once");
		if (o.status != 0 && o.status != 1 && o.status != 255)
			wrong.push_back("status " + std::to_string(o.status));
		if (o.status > 0 && !report_lost &&
		    std::find(failures.begin(), failures.end(), o.out) == failures.end())
			wrong.push_back(
			    "status " + std::to_string(o.status) + " with no message of its own");
		bool replaced = false;
		if (!check_mode) {
			struct stat st;
			bool exists = lstat(path(s.output).c_str(), &st) == 0;
			std::string now = exists ? read(s.output) : "";
			replaced = exists && now == model && !s.one_file;
			if (o.status == 0 && !replaced)
				wrong.push_back("status 0 without the complete model");
			if (!replaced && (exists != output_existed || now != before_output))
				wrong.push_back(
				    "the output is neither as it was nor the new model");
		}
		std::vector<std::string> expected = before_listing;
		if (replaced && !output_existed) {
			expected.push_back(s.output);
			std::sort(expected.begin(), expected.end());
		}
		if (!removal_failed && entries() != expected)
			wrong.push_back("files were left or lost: " + shown(entries()));
		return wrong;
	}

	// Runs the scenario once to list its calls, then once for each call
	// and error with that call failing, and reports what broke.
	void inject_every_fault(const std::string &title, const Scenario &s)
	{
		reset(s);
		Outcome clean = traced(s, { "-o", path("strace.log") });
		const std::string log = read("strace.log");
		ASSERT_EQ(clean.status, s.one_file ? 1 : 0) << clean.out;
		const std::vector<Call> calls = calls_from(log, "in.mdl");
		ASSERT_FALSE(calls.empty());

		int runs = 0, breaking = 0;
		for (const Call &call : calls) {
			for (const std::string &error : errors_for(call.name)) {
				reset(s);
				const std::vector<std::string> before_listing = entries();
				struct stat st;
				const bool existed = !s.output.empty() &&
				    lstat(path(s.output).c_str(), &st) == 0;
				const std::string before = existed ? read(s.output) : "";
				Outcome o = traced(s,
				    { "-o", "/dev/null", "-e",
					"inject=" + call.name + ":error=" + error +
					    ":when=" + std::to_string(call.nth) });
				runs++;
				auto wrong = broken(s, o, call, before, existed, before_listing);
				if (wrong.empty())
					continue;
				breaking++;
				ADD_FAILURE()
				    << title << ": " << call.line.substr(0, 100) << " failing with "
				    << error << " (call " << call.nth << " of its name), status "
				    << o.status << ", printed " << testing::PrintToString(o.out)
				    << one_a_line(wrong);
			}
		}
		std::cout << title << ": " << calls.size() << " calls, " << runs
			  << " injected runs, " << breaking << " broke an invariant\n";
	}

	void check_set_faults(const std::vector<std::string> &args, const std::string &file,
	    const std::string &before, const std::string &after, const std::string &row);
	void check_read_faults(const std::vector<std::string> &args, const std::string &file,
	    const std::string &bytes);

	std::string input, other;
};

TEST_F(InjectFaults, CheckMode)
{
	inject_every_fault("check mode", { { "in.mdl" }, [] {}, "", "IN.MDL" });
}

TEST_F(InjectFaults, RewriteToANewName)
{
	inject_every_fault("rewrite to a new name",
	    { { "in.mdl", "out.mdl", "8" }, [] {}, "out.mdl", "OUT.MDL" });
}

TEST_F(InjectFaults, RewriteOntoAnExistingModel)
{
	inject_every_fault("rewrite onto an existing model",
	    { { "in.mdl", "out.mdl", "8" }, [this] { write("out.mdl", other); }, "out.mdl",
		"OUT.MDL" });
}

TEST_F(InjectFaults, RewriteThroughALinkToAnotherModel)
{
	inject_every_fault("rewrite through a link to another model",
	    { { "in.mdl", "out.mdl", "8" },
		[this] {
			write("real.mdl", other);
			ASSERT_EQ(symlink("real.mdl", path("out.mdl").c_str()), 0);
		},
		"real.mdl", "OUT.MDL" });
}

TEST_F(InjectFaults, OutputIsAHardLinkToTheInput)
{
	inject_every_fault("output a hard link to the input",
	    { { "in.mdl", "hard.mdl", "8" },
		[this] { ASSERT_EQ(link(path("in.mdl").c_str(), path("hard.mdl").c_str()), 0); },
		"hard.mdl", "HARD.MDL", true });
}

TEST_F(InjectFaults, OutputIsASymbolicLinkToTheInput)
{
	inject_every_fault("output a symbolic link to the input",
	    { { "in.mdl", "link.mdl", "8" },
		[this] { ASSERT_EQ(symlink("in.mdl", path("link.mdl").c_str()), 0); }, "in.mdl",
		"LINK.MDL", true });
}

// tevrin-flags --set, every call failing in turn, on `file` (a model, or an
// archive): it is exactly as it was or exactly as intended, and what is
// said tells which. A row says it changed; without one, a complaint that
// names it says it did not, or one about standard output that the row was
// lost.
void InjectFaults::check_set_faults(const std::vector<std::string> &args, const std::string &file,
    const std::string &before, const std::string &after, const std::string &row)
{
	program = tevrin_flags_path();
	const Scenario s = { args, [&] { write(file, before); }, "", "" };
	reset(s);
	Outcome clean = traced(s, { "-o", path("strace.log") });
	ASSERT_EQ(clean.status, 0) << clean.err;
	ASSERT_EQ(read(file), after);
	const std::vector<Call> calls = calls_from(read("strace.log"), file);
	ASSERT_FALSE(calls.empty());
	std::vector<std::string> left = { "in.mdl", file };
	std::sort(left.begin(), left.end());
	int runs = 0, breaking = 0;
	for (const Call &call : calls) {
		// The kernel's brk never fails with an error (it gives the break as
		// it was), which the C library counts on.
		if (call.name == "brk")
			continue;
		for (const std::string &error : errors_for(call.name)) {
			reset(s);
			Outcome o = traced(s,
			    { "-o", "/dev/null", "-e",
				"inject=" + call.name + ":error=" + error +
				    ":when=" + std::to_string(call.nth) });
			runs++;
			const std::string now = read(file);
			std::vector<std::string> wrong;
			if (o.signal != 0)
				wrong.push_back("killed by signal " + std::to_string(o.signal));
			if (now != before && now != after)
				wrong.push_back("the file is neither as it was nor as intended");
			if (o.status != 0 && o.status != 1)
				wrong.push_back("status " + std::to_string(o.status));
			if (o.status == 0 && (o.out != row || !o.err.empty() || now != after))
				wrong.push_back("status 0 without the change and its row alone");
			if (o.out == row && now != after)
				wrong.push_back("a row for a change not made");
			if (now == after && o.out != row &&
			    o.err.find("tevrin-flags: standard output: ") == std::string::npos)
				wrong.push_back("a change made and not told");
			if (now == before && o.err.rfind("tevrin-flags: " + file, 0) != 0)
				wrong.push_back("no change, and no word of it");
			if (listing() != left && listing() != std::vector<std::string>{ file })
				wrong.push_back("files were left: " + shown(listing()));
			if (wrong.empty())
				continue;
			breaking++;
			ADD_FAILURE()
			    << call.line.substr(0, 100) << " failing with " << error << ", status "
			    << o.status << ", printed " << testing::PrintToString(o.out) << " and "
			    << testing::PrintToString(o.err) << one_a_line(wrong);
		}
	}
	std::cout << shown(args) << ": " << calls.size() << " calls, " << runs << " injected runs, "
		  << breaking << " broke an invariant\n";
}

TEST_F(InjectFaults, SetChangesTheModelWholeOrNotAtAll)
{
	const std::string changed = input.substr(0, 76) + std::string("\0\x40\0\0", 4) +
	    input.substr(80);
	check_set_faults({ "--set", "+holey", "m.mdl" }, "m.mdl", input, changed,
	    "m.mdl\t0x00004000\tholey\n");
	// With --check, the row's notes come of skins read before the write: no
	// read failing after it can leave the change made and not told.
	program = tevrin_flags_path();
	write("m.mdl", input);
	const std::vector<std::string> args = { "--check", "--set", "+holey", "m.mdl" };
	const Outcome checked = run(args);
	ASSERT_NE(checked.out.find("\tholey-no-255\t"), std::string::npos) << checked.out;
	check_set_faults(args, "m.mdl", input, changed, checked.out);
}

TEST_F(InjectFaults, SetChangesAPakMemberWholeOrNotAtAll)
{
	const std::string archive = pak(
	    { { "progs/bolt.mdl", other }, { "progs/player.mdl", input } });
	std::string changed = archive;
	changed[12 + other.size() + 77] = '\x40';
	check_set_faults({ "--set", "+holey", "-m", "*player*", "pak0.pak" }, "pak0.pak", archive,
	    changed, "pak0.pak:progs/player.mdl\t0x00004000\tholey\n");
}

TEST_F(InjectFaults, SetChangesAZipMemberWholeOrNotAtAll)
{
	NEEDS("python3");
	// A deflated archive, made by Python's zipfile, and what one clean run
	// makes of it: the archive replaced whole, or not at all.
	write("bolt.mdl", other);
	write("player.mdl", input);
	zip_tool({ "make", "deflated", "a.pk3", "progs/bolt.mdl=bolt.mdl",
	    "progs/player.mdl=player.mdl" });
	const std::string before = read("a.pk3");
	program = tevrin_flags_path();
	const std::vector<std::string> args = { "--set", "+holey", "-m", "*player*", "a.pk3" };
	const std::string row = "a.pk3:progs/player.mdl\t0x00004000\tholey\n";
	ASSERT_EQ(run(args).out, row);
	const std::string after = read("a.pk3");
	check_set_faults(args, "a.pk3", before, after, row);
}

TEST_F(InjectFaults, SetChangesAStudioModelWholeOrNotAtAll)
{
	// The model's own word at 136; a texture's at 64 of its record, in a
	// file and in a PAK member.
	const std::string hl = studio_model(0x8, { { "skin.bmp", 0x40, 4, 4, 255 } });
	check_set_faults({ "--set", "+tracer", "hl.mdl" }, "hl.mdl", hl, with_word(hl, 136, 0x18),
	    "hl.mdl\t0x00000018\trotate,tracer\n");
	check_set_faults({ "--texture", "skin*", "--set", "additive", "hl.mdl" }, "hl.mdl", hl,
	    with_word(hl, 244 + 64, 0x20),
	    "hl.mdl\t0x00000008\trotate\nhl.mdl\x1fskin.bmp\t0x00000020\tadditive\n");
	const std::string archive = pak({ { "progs/bolt.mdl", other }, { "models/hl.mdl", hl } });
	check_set_faults({ "--texture", "skin*", "--set", "additive", "-m", "models/*",
			     "pak0.pak" },
	    "pak0.pak", archive, with_word(archive, 12 + other.size() + 244 + 64, 0x20),
	    "pak0.pak:models/hl.mdl\t0x00000008\trotate\n"
	    "pak0.pak:models/hl.mdl\x1fskin.bmp\t0x00000020\tadditive\n");
}

TEST_F(InjectFaults, SetChangesAnMd3OrAnIqmWholeOrNotAtAll)
{
	// Their fields at 72 and at 24, in a file and in a PAK member; an MD3's
	// size, which its change checks its header against, read too.
	const std::string md3 = md3_model(0x1), iqm = iqm_model(0x8);
	check_set_faults({ "--set", "+rotate", "m.md3" }, "m.md3", md3, with_word(md3, 72, 0x9),
	    "m.md3\t0x00000009\trocket,rotate\n");
	const std::string archive = pak({ { "progs/bolt.mdl", other }, { "progs/i.iqm", iqm } });
	check_set_faults({ "--set", "+holey", "-m", "*.iqm", "pak0.pak" }, "pak0.pak", archive,
	    with_word(archive, 12 + other.size() + 24, 0x4008),
	    "pak0.pak:progs/i.iqm\t0x00004008\trotate,holey\n");
}

// tevrin-flags reading `file` (`bytes`), each of its reads failing in turn
// with EIO: the failure is said as the system says it, as a problem of the
// file, and alone (not as a file at fault, nor as a --member pattern that
// selects nothing); a file of which a read failed is left as it is, and
// what is reported of it is what a clean run reports.
void InjectFaults::check_read_faults(const std::vector<std::string> &args, const std::string &file,
    const std::string &bytes)
{
	program = tevrin_flags_path();
	const Scenario s = { args, [&] { write(file, bytes); }, "", "" };
	reset(s);
	const Outcome clean = traced(s, { "-o", path("strace.log") });
	ASSERT_EQ(clean.status, 0) << clean.err;
	const std::string after = read(file);
	std::vector<Call> reads;
	for (const Call &call : calls_from(read("strace.log"), file))
		if (call.name == "pread64" || call.name == "read")
			reads.push_back(call);
	ASSERT_FALSE(reads.empty());
	const std::string said = "tevrin-flags: " + file + ": Input/output error\n";
	for (const Call &call : reads) {
		reset(s);
		const Outcome o = traced(s,
		    { "-o", "/dev/null", "-e",
			"inject=" + call.name + ":error=EIO:when=" + std::to_string(call.nth) });
		SCOPED_TRACE(call.line.substr(0, 100));
		EXPECT_EQ(o.err, said);
		EXPECT_EQ(o.status, 1);
		EXPECT_EQ(read(file), bytes) << "a file that could not be read was changed";
		// What was reported before the failure is what a clean run reports.
		EXPECT_EQ(clean.out.compare(0, o.out.size(), o.out), 0) << o.out;
		EXPECT_TRUE(o.out.empty() || o.out.back() == '\n') << o.out;
	}
	std::cout << shown(args) << ": " << reads.size() << " reads failed in turn\n";
}

TEST_F(InjectFaults, AReadThatFailsIsSaidAsTheSystemSaysIt)
{
	// A model file's header and skins.
	check_read_faults({ "--check", "m.mdl" }, "m.mdl", input);
	// A PAK archive's header, directory and members, reported and changed.
	const std::string archive = pak(
	    { { "progs/bolt.mdl", other }, { "progs/player.mdl", input } });
	check_read_faults({ "--check", "-m", "progs/*", "pak0.pak" }, "pak0.pak", archive);
	check_read_faults({ "--set", "+holey", "-m", "progs/*", "pak0.pak" }, "pak0.pak", archive);
	// A studio model's header and texture table.
	const std::string hl = studio_model(0x8, { { "skin.bmp", 0x40, 4, 4, 255 } });
	check_read_faults({ "--textures", "hl.mdl" }, "hl.mdl", hl);
	check_read_faults({ "--textures", "-m", "*", "hl.pak" }, "hl.pak",
	    pak({ { "models/hl.mdl", hl }, { "models/ext.mdl", studio_model(1, {}) },
		{ "models/extT.mdl", studio_model(0, { { "face.bmp", 0x20 } }, true) } }));
	// A zip archive's end record, directory, local header and data.
	check_read_faults({ "--check", "-m", "progs/*", "a.pk3" }, "a.pk3",
	    zip_of(parts(input, [](zip_parts &p) { p.name = "progs/player.mdl"; })));
}

TEST_F(InjectFaults, AReadThatFailsLeavesAZipArchiveAsItIs)
{
	NEEDS("python3");
	// Deflated members, inflated as they are read, reported and changed.
	write("bolt.mdl", other);
	write("player.mdl", input);
	zip_tool({ "make", "deflated", "a.pk3", "progs/bolt.mdl=bolt.mdl",
	    "progs/player.mdl=player.mdl" });
	const std::string archive = read("a.pk3");
	check_read_faults({ "--check", "-m", "progs/*", "a.pk3" }, "a.pk3", archive);
	check_read_faults({ "--set", "+holey", "-m", "progs/*", "a.pk3" }, "a.pk3", archive);
}

}  // namespace
