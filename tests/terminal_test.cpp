// The about screen, the help and the names of files on a real terminal:
// tmux runs the program (the Windows build under Wine, on the console Wine
// gives it there), and the screen and the cursor are read back from it.
// That console is made for the program alone, as the one Explorer opens for
// files dropped on a program or a double click: tevrin-flags.exe waits for
// a key before it closes it, which the tests press.
#include "messages.h"
#include "run_tevrin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string PRESS_ANY_KEY = "Press any key to close this window.";

struct Cursor {
	int x = -1, y = -1;  // counted from 0
	bool shown = false;
};

class Terminal : public InTempDir {
      protected:
	void SetUp() override
	{
		InTempDir::SetUp();
		NEEDS("tmux");
		socket = "tevrin-test-" + std::to_string(getpid());
	}

	void TearDown() override
	{
		if (!socket.empty())
			tmux("kill-server");
		InTempDir::TearDown();
	}

	// Runs a tmux command against this test's own server, in a UTF-8 locale,
	// and gives what it printed.
	std::string tmux(const std::string &args)
	{
		std::string command = "LC_ALL=C.UTF-8 tmux -L " + socket + " -f /dev/null " + args +
		    " 2>/dev/null";
		std::string out;
		if (FILE *p = popen(command.c_str(), "r")) {
			char buffer[4096];
			size_t n;
			while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
				out.append(buffer, n);
			pclose(p);
		}
		return out;
	}

	// Starts a terminal of `columns` by `rows` on a screen full of text. It
	// runs the program under test with `args` (a shell word list), in
	// `locale` and with TERM set to `term` when one is given, once the file
	// "go" exists, writes the exit status to "status" and then keeps the
	// screen as it is. The Windows build runs under Wine, which gives it a
	// console on the terminal; that console knows nothing of what the
	// terminal showed before it, so the screen starts empty there.
	// With `launcher`, the Windows build is started by that shell text
	// instead of wine "$TEVRIN".
	void start(int columns, int rows, const std::string &args, const std::string &locale = "C",
	    const std::string &term = "", const std::string &launcher = "")
	{
		const std::string filler = for_windows() ?
		    "" :
		    "i=0; while [ $i -lt 40 ]; do echo \"filler line $i "
		    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\"; "
		    "i=$((i+1)); done\n";
		write("run.sh",
		    filler +
			"while [ ! -e go ]; do sleep 0.01; done\n"
			// A Ctrl-C ends the program, and the shell waits on to
			// tell its status.
			"trap : INT\n" +
			(term.empty() ? std::string() : "TERM=" + term + " ") + "LC_ALL=" + locale +
			(for_windows() ? " WINEDEBUG=-all " : " ") +
			(launcher.empty() ?
				(for_windows() ? "wine " : "") + std::string("\"$TEVRIN\"") :
				launcher) +
			" " + args +
			"\n"
			"echo $? > status.tmp && mv status.tmp status\n"
			"exec sleep 600\n");
		// The history holds a few thousand lines, for a long report.
		tmux("start-server \\; set-option -g history-limit 10000 \\; new-session -d -x " +
		    std::to_string(columns) + " -y " + std::to_string(rows) + " -c " + dir +
		    " -e TEVRIN=" + program + " 'sh run.sh'");
		// Everything the program sends to the terminal is kept in "raw".
		tmux("pipe-pane -o 'cat > " + path("raw") + "'");
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		write("go", "");
	}

	// True when `locale` is installed (its name as locale -a lists it).
	static bool installed(const std::string &locale)
	{
		std::string name = locale;
		for (char &c : name)
			c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
		name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
		return system(("locale -a 2>/dev/null | tr A-Z a-z | grep -qx '" + name + "'")
				  .c_str()) == 0;
	}

	// Ends this test's terminal, for another to start on a server of its
	// own: a server that is still going away cannot take the new one.
	void restart()
	{
		tmux("kill-server");
		for (const char *name : { "status", "go", "raw" })
			unlink(path(name).c_str());
		socket += "+";
	}

	// Waits for the program to end and gives its exit status; on a machine
	// busy with other tests, a terminal can take seconds to start.
	int wait_for_status()
	{
		for (int i = 0; i < 3000; i++) {
			std::string status = read("status");
			if (!status.empty())
				return std::stoi(status);
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return -1;
	}

	// Waits for tevrin-flags.exe, in the console Wine made for it alone, to
	// say it waits for a key: true when it does.
	bool wait_for_key_prompt()
	{
		for (int i = 0; i < 300; i++) {
			const std::vector<std::string> lines = screen();
			if (std::find(lines.begin(), lines.end(), PRESS_ANY_KEY) != lines.end())
				return true;
			if (!read("status").empty())
				return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		return false;
	}

	// Waits for tevrin-flags to end, and gives its exit status: the Windows
	// build, in a console of its own, once it asks for a key and is given
	// one.
	int wait_for_flags_status()
	{
		if (for_windows()) {
			EXPECT_TRUE(wait_for_key_prompt()) << testing::PrintToString(screen());
			tmux("send-keys x");
		}
		return wait_for_status();
	}

	// The lines of the screen, top to bottom, as tmux shows them; with
	// `history`, those that went by above it first.
	std::vector<std::string> screen(bool history = false)
	{
		std::vector<std::string> lines;
		std::istringstream in(tmux(history ? "capture-pane -p -S -" : "capture-pane -p"));
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	Cursor cursor()
	{
		Cursor c;
		int shown = 0;
		std::string s = tmux("display-message -p '#{cursor_x} #{cursor_y} #{cursor_flag}'");
		if (sscanf(s.c_str(), "%d %d %d", &c.x, &c.y, &shown) == 3)
			c.shown = shown == 1;
		return c;
	}

	std::string socket;
};

// The Windows path of a file of the test's folder, as Explorer gives the
// names of dropped files: whole, Wine's drive Z: for the root.
std::string windows_path(const std::string &path)
{
	std::string windows = "Z:" + path;
	std::replace(windows.begin(), windows.end(), '/', '\\');
	return windows;
}

TEST_F(Terminal, AboutScreenLayoutAndSlide)
{
	// The Windows build reads its command line as characters: "¿" in UTF-8.
	if (for_windows())
		start(80, 24, "/\xC2\xBF", "C.UTF-8");
	else
		start(80, 24, "\"$(printf '/\\250')\"");

	// During the slide the cursor is hidden and the credit line only partly in.
	bool seen_partly_in = false;
	for (int i = 0; i < 300 && read("status").empty(); i++) {
		Cursor c = cursor();
		std::vector<std::string> lines = screen();
		if (!c.shown && lines.size() > 5 && !lines[5].empty() &&
		    lines[5].size() < CREDIT.size() &&
		    CREDIT.compare(CREDIT.size() - lines[5].size(), std::string::npos, lines[5]) ==
			0)
			seen_partly_in = true;
	}
	EXPECT_TRUE(seen_partly_in);

	EXPECT_EQ(wait_for_status(), 1);
	std::vector<std::string> lines = screen();
	ASSERT_GE(lines.size(), 8u);
	for (int row = 0; row < 4; row++)
		EXPECT_EQ(lines[row], "") << "row " << row + 1;
	EXPECT_EQ(lines[4], BANNER);
	EXPECT_EQ(lines[5], CREDIT);
	EXPECT_EQ(lines[6], THANKS);
	for (size_t row = 7; row < lines.size(); row++)
		EXPECT_EQ(lines[row], "") << "row " << row + 1;
	Cursor c = cursor();
	EXPECT_TRUE(c.shown);
	EXPECT_EQ(c.y, 7);
	EXPECT_EQ(c.x, 0);

	// The cursor was hidden first, and shown at the end as an underline; the
	// console of Wine sends the terminal controls of its own.
	if (for_windows())
		return;
	std::string raw = read("raw");
	size_t hidden = raw.find("\033[?25l");
	size_t underline = raw.rfind("\033[3 q\033[?25h");
	EXPECT_NE(hidden, std::string::npos);
	EXPECT_NE(underline, std::string::npos);
	EXPECT_LT(hidden, underline);
}

TEST_F(Terminal, AboutScreenOnATerminalSmallerThanItsLayout)
{
	start(30, 5, "\"$(printf '/\\302\\277')\"", for_windows() ? "C.UTF-8" : "C");
	EXPECT_EQ(wait_for_status(), 1);
	std::vector<std::string> lines = screen();
	ASSERT_FALSE(lines.empty());
	std::string all;
	for (const auto &line : lines)
		all += line;
	// The thanks line, wrapped on the narrow screen, is the last thing shown.
	EXPECT_NE(all.find(TEVRIN_EMAIL), std::string::npos) << all;
	EXPECT_TRUE(cursor().shown);
}

TEST_F(Terminal, RedirectedOutputGetsTheTextsAndTheTerminalTheControl)
{
	POSIX_ONLY("the terminal controls of a POSIX terminal");
	start(80, 24, "\"$(printf '/\\250')\" > out.txt");
	EXPECT_EQ(wait_for_status(), 1);
	EXPECT_EQ(read("out.txt"), about_output());
	// The screen was still cleared and the cursor hidden and shown again.
	std::string raw = read("raw");
	EXPECT_NE(raw.find("\033[2J"), std::string::npos);
	EXPECT_NE(raw.find("\033[?25l"), std::string::npos);
	EXPECT_NE(raw.find("\033[?25h"), std::string::npos);
	EXPECT_EQ(raw.find("Tevrin(R)"), std::string::npos);
}

TEST_F(Terminal, DumbTerminalGetsTheTextsAlone)
{
	POSIX_ONLY("TERM");
	start(80, 24, "\"$(printf '/\\250')\"", "C", "dumb");
	EXPECT_EQ(wait_for_status(), 1);
	std::string raw = read("raw");
	EXPECT_NE(raw.find(BANNER), std::string::npos);
	EXPECT_EQ(raw.find('\033'), std::string::npos);
}

TEST_F(Terminal, HelpShowsTheInvertedQuestionMarkOnAUtf8Terminal)
{
	start(80, 40, "/?", "C.UTF-8");
	EXPECT_EQ(wait_for_status(), 1);
	std::vector<std::string> lines = screen();
	EXPECT_NE(std::find(lines.begin(), lines.end(), "   tevrin /? or /\xC2\xBF"), lines.end());
}

TEST_F(Terminal, UsageShowsTheInvertedQuestionMarkAsTheLocaleWritesIt)
{
	POSIX_ONLY("the locale of a POSIX terminal");
	// In UTF-8 on a UTF-8 terminal, in any such locale that is installed;
	// as the code page 437 byte elsewhere.
	const std::pair<std::string, std::string> cases[] = {
		{ "C.UTF-8", "/\xC2\xBF" },
		{ "en_US.UTF-8", "/\xC2\xBF" },
		{ "C", "/\xA8" },
	};
	for (const auto &[locale, shown] : cases) {
		SCOPED_TRACE(locale);
		if (locale != "C" && !installed(locale)) {
			std::cout << "locale " << locale << " is not installed: not tried\n";
			continue;
		}
		restart();
		start(80, 24, "", locale);
		EXPECT_EQ(wait_for_status(), 1);
		EXPECT_NE(read("raw").find("help:  tevrin /? or " + shown + "\r\n"),
		    std::string::npos);
	}
}

TEST_F(Terminal, NamesAreShownAsTheyAreInAnyCodePage)
{
	// On Windows each locale gives the console another code page: 437 for
	// C.UTF-8, 1251 for ru_RU.UTF-8, 932 for ja_JP.UTF-8.
	const std::string names[] = { "\xC3\xBC.mdl", "\xD1\x80\xD1\x8E\xD0\xBA.mdl",
		"\xE8\xA1\xA8.mdl" };
	for (const auto &name : names)
		copy_model("backpack.mdl", name);
	for (const std::string locale : { "C.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8" }) {
		if (!installed(locale)) {
			std::cout << "locale " << locale << " is not installed: not tried\n";
			continue;
		}
		for (const auto &name : names) {
			SCOPED_TRACE(locale + " " + name);
			restart();
			start(80, 24, "'" + name + "'", locale);
			EXPECT_EQ(wait_for_status(), 0);
			const std::string shown = name.substr(0, name.size() - 3) + "MDL";
			std::vector<std::string> lines = screen();
			EXPECT_NE(std::find(lines.begin(), lines.end(),
				      "   FILE: \"" + shown + "\" is set with a Flag Value of: 8"),
			    lines.end())
			    << testing::PrintToString(lines);
		}
	}
}

TEST_F(Terminal, ColumnsCountAWideCharacterTwice)
{
	// 表 takes two columns: "表.mdl" is as wide as six ASCII letters.
	program = tevrin_flags_path();
	write("abcdefgh.mdl", model("IDPO", 6, 8));
	write("\xE8\xA1\xA8.mdl", model("IDPO", 6, 0));
	// (With "--" first, the names are no drop, which Wine's console of the
	// program's own would take them for: they are reported as they are.)
	start(80, 24, "-- abcdefgh.mdl '\xE8\xA1\xA8.mdl'", "C.UTF-8");
	EXPECT_EQ(wait_for_flags_status(), 0);
	std::vector<std::string> lines = screen();
	auto row = std::find(lines.begin(), lines.end(), "abcdefgh.mdl  0x00000008  rotate");
	ASSERT_NE(row, lines.end()) << testing::PrintToString(lines);
	ASSERT_NE(++row, lines.end());
	EXPECT_EQ(*row, "\xE8\xA1\xA8.mdl        0x00000000  -");
}

TEST_F(Terminal, ClosingTheConsoleDuringARewriteLeavesNoPartOfIt)
{
	// The window closed (here its terminal killed) ends the program at
	// once: the temporary file goes with it.
	if (!for_windows())
		GTEST_SKIP()
		    << "a closed terminal on POSIX is a hang-up, tested with the other signals";
	write("big.mdl", "IDPO");
	ASSERT_EQ(truncate(path("big.mdl").c_str(), 2LL << 30), 0);
	start(80, 24, "big.mdl out.mdl 8", "C.UTF-8");
	auto temporary = [this] {
		for (const auto &name : listing())
			if (name.rfind(".out.mdl.", 0) == 0)
				return true;
		return false;
	};
	bool began = false;
	for (int i = 0; i < 3000 && !began; i++) {
		began = temporary();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	ASSERT_TRUE(began) << "the rewrite never began";
	tmux("kill-server");
	for (int i = 0; i < 1000 && temporary(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_FALSE(temporary());
	EXPECT_TRUE(read("status").empty()) << "the rewrite was complete before the console closed";
	const std::vector<std::string> names = listing();
	EXPECT_EQ(std::find(names.begin(), names.end(), "out.mdl"), names.end());
}

TEST_F(Terminal, AnInterruptedChangeHasToldEveryChangeItMade)
{
	// Another program holds model 1500 locked: tevrin-flags waits for it,
	// and is interrupted there with Ctrl-C.
	POSIX_ONLY("a lock held by the test");
	program = tevrin_flags_path();
	for (int i = 0; i < 3000; i++) {
		char name[16];
		snprintf(name, sizeof name, "m%04d.mdl", i);
		write(name, model("IDPO", 6, 0));
	}
	const int held = open(path("m1500.mdl").c_str(), O_RDWR);
	ASSERT_TRUE(lock_as_the_programs_do(held));
	start(80, 24, "--set +holey m*.mdl");
	bool waiting = false;
	for (int i = 0; i < 3000 && !waiting; i++) {
		const std::vector<std::string> lines = screen();
		waiting = std::find(lines.begin(), lines.end(), "m1499.mdl  0x00004000  holey") !=
		    lines.end();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_TRUE(waiting) << testing::PrintToString(screen());
	tmux("send-keys C-c");
	EXPECT_EQ(wait_for_status(), 130);
	close(held);

	std::vector<std::string> told;
	for (const std::string &line : screen(true))
		if (line.size() > 9 &&
		    line.compare(9, std::string::npos, "  0x00004000  holey") == 0)
			told.push_back(line.substr(0, 9));
	std::vector<std::string> changed;
	for (const std::string &name : listing())
		if (name.size() == 9 && name[0] == 'm' &&
		    read(name).compare(76, 4, "\0\x40\0\0", 4) == 0)
			changed.push_back(name);
	EXPECT_EQ(told, changed);
	EXPECT_EQ(changed.size(), 1500u);
}

TEST_F(Terminal, NotesWrapAtSpacesInTheWindowsWidth)
{
	program = tevrin_flags_path();
	copy_model("player.mdl", "player.mdl");
	start(50, 40, "--check player.mdl", "C.UTF-8");
	EXPECT_EQ(wait_for_flags_status(), 0);
	// The note as a pipe gets it, on one line, and as the window shows it.
	const Outcome piped = run({ "--check", "player.mdl" });
	const std::string note = piped.out.substr(piped.out.rfind('\t') + 1);
	std::string shown;
	bool in_note = false;
	int note_lines = 0;
	for (const std::string &line : screen(true)) {
		if (line.rfind("    fullbright  ", 0) == 0) {
			in_note = true;
			shown = line.substr(16);
		} else if (in_note && line.rfind("                ", 0) == 0) {
			shown += " " + line.substr(16);
		} else {
			in_note = false;
			continue;
		}
		// Short of the last column, which would wrap a console's line.
		EXPECT_LT(line.size(), 50u) << line;
		note_lines++;
	}
	EXPECT_EQ(shown + "\n", note);
	EXPECT_GT(note_lines, 2);
}

TEST_F(Terminal, DroppedFilesAreCheckedAndTheWindowWaitsForAKey)
{
	if (!for_windows())
		GTEST_SKIP() << "the Windows build, in the console Wine makes for it alone";
	program = tevrin_flags_path();
	ASSERT_EQ(system(("mkdir -p '" + path("my mod/progs") + "'").c_str()), 0);
	copy_model("player.mdl", "my mod/progs/player.mdl");
	const std::string cyrillic = "\xD1\x80\xD1\x8E\xD0\xBA.mdl";  // рюк.mdl
	copy_model("backpack.mdl", cyrillic);
	write("notes.txt", "no model");
	// Explorer's arguments: full paths, a folder with a space, a name in
	// another script, and a file that is no model.
	start(100, 40,
	    "'" + windows_path(path("my mod")) + "' '" + windows_path(path(cyrillic)) + "' '" +
		windows_path(path("notes.txt")) + "'",
	    "C.UTF-8");
	ASSERT_TRUE(wait_for_key_prompt()) << testing::PrintToString(screen());
	// It waits, whatever its status, until a key is pressed.
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	EXPECT_TRUE(read("status").empty());
	EXPECT_EQ(tmux("display-message -p '#{pane_title}'"),
	    "tevrin-flags --check -r \"my mod\" " + cyrillic + " notes.txt\n");
	const std::vector<std::string> lines = screen(true);
	const auto has = [&](const std::string &start) {
		return std::find_if(lines.begin(), lines.end(), [&](const std::string &line) {
			return line.rfind(start, 0) == 0;
		}) != lines.end();
	};
	// As --check -r reports them: each model's row with its notes.
	EXPECT_TRUE(has(windows_path(path("my mod/progs/player.mdl")) + "  0x00000000  -"))
	    << testing::PrintToString(lines);
	EXPECT_TRUE(has("    fullbright  "));
	EXPECT_TRUE(has(windows_path(path(cyrillic)) + " "));
	EXPECT_TRUE(has("tevrin-flags: " + windows_path(path("notes.txt")) + ": "));
	tmux("send-keys x");
	EXPECT_EQ(wait_for_status(), 1);
}

TEST_F(Terminal, ADoubleClickExplainsItselfAndWaits)
{
	if (!for_windows())
		GTEST_SKIP() << "the Windows build, in the console Wine makes for it alone";
	// The programs' folder as the zip unpacks it, the page beside them.
	ASSERT_EQ(system(("mkdir -p '" + path("tevrin/page") + "'").c_str()), 0);
	write("tevrin/tevrin-flags.exe", read_file(tevrin_flags_path()));
	ASSERT_EQ(chmod(path("tevrin/tevrin-flags.exe").c_str(), 0755), 0);
	write("tevrin/page/index.html", "<!doctype html>");
	program = path("tevrin/tevrin-flags.exe");
	start(80, 30, "", "C.UTF-8");
	ASSERT_TRUE(wait_for_key_prompt()) << testing::PrintToString(screen());
	std::string text;
	for (const std::string &line : screen(true))
		text += line + " ";
	EXPECT_NE(text.find("drop them on this program in Explorer"), std::string::npos) << text;
	EXPECT_NE(text.find(windows_path(path("tevrin/page/index.html"))), std::string::npos)
	    << text;
	EXPECT_NE(text.find("tevrin-flags --help"), std::string::npos) << text;
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	EXPECT_TRUE(read("status").empty());
	tmux("send-keys x");
	EXPECT_EQ(wait_for_status(), 0);
}

TEST_F(Terminal, NothingWaitsInAConsoleItSharesOrWithAStreamRedirected)
{
	if (!for_windows())
		GTEST_SKIP() << "the Windows build, in the console Wine makes for it alone";
	program = tevrin_flags_path();
	copy_model("player.mdl", "player.mdl");
	struct no_wait {
		const char *what;
		std::string args, launcher;
	};
	const no_wait cases[] = {
		{ "standard input from a file", "player.mdl < /dev/null", "" },
		{ "standard output to a pipe", "player.mdl | cat", "" },
		{ "standard error to a file", "player.mdl 2> err.txt", "" },
		{ "started from a console's cmd", "player.mdl",
		    "wine cmd /c '" + windows_path(program) + "'" },
	};
	for (const no_wait &c : cases) {
		SCOPED_TRACE(c.what);
		start(80, 24, c.args, "C.UTF-8", "", c.launcher);
		EXPECT_EQ(wait_for_status(), 0);
		const std::vector<std::string> lines = screen(true);
		EXPECT_EQ(std::find(lines.begin(), lines.end(), PRESS_ANY_KEY), lines.end());
		if (c.args.find('|') == std::string::npos) {
			EXPECT_NE(std::find(lines.begin(), lines.end(),
				      "player.mdl  0x00000000  -"),
			    lines.end())
			    << testing::PrintToString(lines);
		}
		restart();
	}
}

}  // namespace
