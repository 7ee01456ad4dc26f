// The whole decision sequence on any list of up to four arguments and any
// model bytes, in a folder of its own: it never crashes, always ends with a
// status of the table (0, 1 or 255), never changes a file but the output of
// a rewrite, and leaves no file behind but that output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "tevrin/dispatch.h"

static std::string read_all(const char *path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

static void write_all(const char *path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

// Names that lead to the folder's files, the switches, and others.
static const char *const KNOWN[] = {
	"A.MDL",
	"a.mdl",
	"./A.MDL",
	"LINK.MDL",
	"B.MDL",
	"b.mdl",
	"HARD.MDL",
	"DIR.MDL",
	"NEW.MDL",
	"/?",
	"8",
	"0",
	"128",
	"3",
	"-8",
	"65544",
	"",
};

// True when `name` leads to the folder's file `file`.
static bool names(const std::string &name, const std::string &file)
{
	if (file == "A.MDL")
		return name == "A.MDL" || name == "./A.MDL" || name == "LINK.MDL" ||
		    name == "HARD.MDL";
	return name == file;
}

static char folder[] = "/tmp/tevrin-fuzz-XXXXXX";

static void remove_folder()
{
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	if (!mkdtemp(folder) || chdir(folder) != 0)
		abort();
	atexit(remove_folder);
	if (!freopen("/dev/null", "w", stdout))
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzedDataProvider fuzz(data, size);
	std::vector<std::string> args = { "tevrin" };
	int count = fuzz.ConsumeIntegralInRange(0, 4);
	for (int i = 0; i < count; i++) {
		if (fuzz.ConsumeBool()) {
			args.push_back(KNOWN[fuzz.ConsumeIntegralInRange<size_t>(0,
			    sizeof KNOWN / sizeof KNOWN[0] - 1)]);
			continue;
		}
		// An argument is a C string, and holds no path separator: nothing
		// may reach outside the folder.
		std::string arg = fuzz.ConsumeRandomLengthString(16);
		arg = arg.substr(0, arg.find('\0'));
		for (char &c : arg)
			if (c == '/' || c == '\\')
				c = '_';
		args.push_back(arg);
	}
	const std::string model = fuzz.ConsumeRemainingBytesAsString();

	// The about screen takes a second and touches only the screen.
	if (args.size() == 2 && args[1].size() >= 2 && args[1][0] == '/' && args[1] != "/?")
		return 0;

	// The folder as every run finds it, whatever the run before left.
	for (const auto &entry : std::filesystem::directory_iterator("."))
		std::filesystem::remove_all(entry.path());
	write_all("A.MDL", model);
	write_all("B.MDL", "an older output");
	if (symlink("A.MDL", "LINK.MDL") != 0 || link("A.MDL", "HARD.MDL") != 0)
		abort();
	if (mkdir("DIR.MDL", 0755) != 0)
		abort();

	const std::vector<std::string> typed = args;
	std::vector<char *> argv;
	for (auto &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	exit_status status = tevrin_main(static_cast<int>(args.size()), argv.data());

	if (status != STATUS_OK && status != STATUS_REFUSED && status != STATUS_NOT_WRITTEN)
		abort();
	const bool rewrite = args.size() == 4;
	for (const auto &[file, bytes] : { std::pair<std::string, std::string>{ "A.MDL", model },
		 { "B.MDL", "an older output" } }) {
		if (rewrite && names(args[2], file) && !names(args[1], file))
			continue;
		if (read_all(file.c_str()) != bytes)
			abort();
	}
	// Nothing is left beside: no temporary file, and no file but the
	// output of a rewrite.
	for (const auto &entry : std::filesystem::directory_iterator(".")) {
		const std::string name = entry.path().filename().string();
		if (name == "A.MDL" || name == "B.MDL" || name == "LINK.MDL" ||
		    name == "HARD.MDL" || name == "DIR.MDL")
			continue;
		if (!rewrite || name != typed[2])
			abort();
	}
	return 0;
}
