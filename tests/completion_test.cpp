// The completions in bash (on bash-completion), zsh and fish: each shell
// loads the scripts the build made and completes lines as a user's shell
// would, and what it offers is checked against the names the programs
// take, gathered from their own tables and each tried on their parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "completions/words.h"
#include "flags/change/expression.h"
#include "run_tevrin.h"
#include "tevrin-flags/options.h"

namespace {

enum class shell { BASH, ZSH, FISH };

const char *shell_command(shell s)
{
	return s == shell::BASH ? "bash" : s == shell::ZSH ? "zsh" : "fish";
}

std::string shell_name(const testing::TestParamInfo<shell> &info)
{
	std::string name = shell_command(info.param);
	name[0] = static_cast<char>(name[0] - 'a' + 'A');
	return name;
}

// What a shell offered at the end of a line, as a user sees it: a
// folder's name without its slash, a file's without the folder typed
// before it or zsh's quoting, a value without the option before "=".
std::string as_seen(std::string word)
{
	std::string unquoted;
	for (std::size_t i = 0; i < word.size(); i++)
		if (!(word[i] == '\\' && i + 1 < word.size()))
			unquoted += word[i];
		else
			unquoted += word[++i];
	word = unquoted;
	if (word.size() > 1 && word.back() == '/')
		word.pop_back();
	if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos)
		word = word.substr(word.find('=') + 1);
	if (word.find('/') != std::string::npos && word != "/?")
		word = word.substr(word.rfind('/') + 1);
	return word;
}

std::set<std::string> set_of(const std::vector<std::string> &words)
{
	return { words.begin(), words.end() };
}

// Each option as the command line takes it, with a value where it needs
// one: what must parse.
std::vector<std::string> with_value(const completed_option &option, const std::string &name)
{
	switch (option.value) {
	case option_value::NONE:
		return { name };
	case option_value::GAME:
		return { name, "quake" };
	case option_value::ENGINE:
		return { name, "fte" };
	case option_value::EXPRESSION:
		return { name, "rotate" };
	case option_value::PATTERN:
		return { name, "*.mdl" };
	case option_value::FOLDER:
		return { name, "mymod" };
	}
	return { name };
}

bool parses(std::vector<std::string> args)
{
	args.insert(args.begin(), "tevrin-flags");
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	flags_options options;
	std::string error;
	return parse_options(static_cast<int>(argv.size()), argv.data(), &options, &error);
}

class Completion : public InTempDir, public testing::WithParamInterface<shell> {
      protected:
	// bash completes with bash-completion's functions, which its package
	// brings; zsh and fish complete alone.
	void SetUp() override
	{
		InTempDir::SetUp();
		NEEDS(GetParam() == shell::BASH ? "bash-completion" : shell_command(GetParam()));
	}

	// What the shell offers at the end of each of `lines`, in its order,
	// each as seen; run in the test's folder.
	std::vector<std::vector<std::string>> complete(const std::vector<std::string> &lines)
	{
		const std::string scripts = TEVRIN_COMPLETIONS;
		const std::string tests = std::string(TEVRIN_DATA) + "/../completions/";
		const std::string programs =
		    std::filesystem::path(tevrin_flags_path()).parent_path().string();
		// The shells keep their histories and settings in HOME: a hidden
		// folder of the test's, not the user's.
		const std::string home = path(".home");
		std::vector<std::string> args = { "HOME=" + home, "XDG_CONFIG_HOME=" + home,
			"XDG_DATA_HOME=" + home, "PATH=" + programs + ":" + getenv("PATH") };
		const char *which = shell_command(GetParam());
		if (GetParam() == shell::BASH)
			args.insert(args.end(),
			    { "bash", "--norc", "--noprofile", tests + "bash_complete.sh" });
		else if (GetParam() == shell::ZSH)
			args.insert(args.end(), { "zsh", "-f", tests + "zsh_complete.zsh" });
		else
			args.insert(args.end(), { "fish", "-N", tests + "fish_complete.fish" });
		args.push_back(scripts + "/" + which);
		args.insert(args.end(), lines.begin(), lines.end());
		Running running = start_run(args, "", "env");
		const Outcome o = finish(running);
		EXPECT_EQ(o.status, 0) << which << ": " << o.err;
		EXPECT_EQ(o.err, "") << which;

		std::vector<std::vector<std::string>> offered(1);
		std::size_t start = 0;
		for (std::size_t end; (end = o.out.find('\n', start)) != std::string::npos;
		     start = end + 1) {
			const std::string line = o.out.substr(start, end - start);
			if (line.empty())
				offered.emplace_back();
			else
				offered.back().push_back(as_seen(line));
		}
		offered.pop_back();
		EXPECT_EQ(offered.size(), lines.size()) << which << ": " << o.out;
		offered.resize(lines.size());
		return offered;
	}

	const completion_words words = gathered_words();
};

TEST_P(Completion, OffersEveryOptionAndEachByAnyBeginningItTakes)
{
	std::set<std::string> options;
	std::vector<std::string> lines = { "tevrin-flags -" };
	for (const completed_option &option : words.options) {
		options.insert("--" + option.name);
		EXPECT_TRUE(parses(with_value(option, "--" + option.name))) << option.name;
		if (option.letter != 0) {
			options.insert(std::string("-") + option.letter);
			EXPECT_TRUE(parses(with_value(option, std::string("-") + option.letter)));
		}
		for (const std::string &beginning : option.beginnings) {
			EXPECT_TRUE(parses(with_value(option, beginning))) << beginning;
			lines.push_back("tevrin-flags " + beginning);
		}
	}
	lines.push_back("tevrin-flags --s");
	const auto offered = complete(lines);
	EXPECT_EQ(set_of(offered[0]), options);
	std::size_t line = 1;
	// Each beginning offers its option, and only the options it begins
	// (an option's whole name may begin a longer one: --texture, --textures).
	for (const completed_option &option : words.options)
		for (const std::string &beginning : option.beginnings) {
			std::set<std::string> begun;
			for (const completed_option &other : words.options)
				if (("--" + other.name).starts_with(beginning))
					begun.insert("--" + other.name);
			EXPECT_TRUE(begun.contains("--" + option.name)) << beginning;
			EXPECT_EQ(set_of(offered[line++]), begun) << beginning;
		}
	// The options that begin so.
	EXPECT_EQ(set_of(offered[line]), (std::set<std::string>{ "--set", "--slots", "--strict" }));
}

TEST_P(Completion, OffersTheGamesAndTheEngines)
{
	std::set<std::string> games, engines;
	for (const described_word &g : words.games) {
		games.insert(g.word);
		EXPECT_TRUE(parses({ "--game", g.word })) << g.word;
	}
	std::set<std::string> beginning_with_q;
	for (const described_word &e : words.engines) {
		engines.insert(e.word);
		EXPECT_TRUE(parses({ "--engine", e.word })) << e.word;
		if (e.word[0] == 'q')
			beginning_with_q.insert(e.word);
	}
	ASSERT_EQ(games.size(), 2u);
	ASSERT_EQ(engines.size(), 13u);
	const auto offered = complete(
	    { "tevrin-flags --game ", "tevrin-flags --engine ", "tevrin-flags --check --eng=q",
		"tevrin-flags -r --game=h", "tevrin-flags --game hexen2 " });
	EXPECT_EQ(set_of(offered[0]), games);
	EXPECT_EQ(set_of(offered[1]), engines);
	EXPECT_EQ(set_of(offered[2]), beginning_with_q);
	EXPECT_EQ(offered[3], std::vector<std::string>{ "hexen2" });
	// The value given, the files again.
	EXPECT_EQ(offered[4], std::vector<std::string>{});
}

TEST_P(Completion, OffersTheEffectsOfTheGameGivenAfterASignOrAComma)
{
	std::vector<std::string> lines;
	std::vector<std::set<std::string>> wanted;
	for (std::size_t i = 0; i < words.games.size(); i++) {
		const std::string key = words.games[i].word;
		game g;
		ASSERT_TRUE(game_of_key(key, &g));
		std::set<std::string> plus, after_comma;
		for (const described_word &e : words.effects[i]) {
			// A name of the game's, or of a Half-Life model's or texture's.
			set_change change;
			std::string error;
			EXPECT_TRUE(read_set_change(e.word, g, false, &change, &error) ||
			    read_set_change(e.word, g, true, &change, &error))
			    << e.word << ": " << error;
			plus.insert("+" + e.word);
			after_comma.insert("rotate,-" + e.word);
		}
		lines.push_back("tevrin-flags --game " + key + " --set +");
		wanted.push_back(plus);
		lines.push_back("tevrin-flags --ga=" + key + " -r --set=rotate,-");
		wanted.push_back(after_comma);
	}
	// Every effect Quake names is one Hexen II names too; not the other
	// way round.
	ASSERT_LT(words.effects[0].size(), words.effects[1].size());
	const auto offered = complete({ lines[0], lines[1], lines[2], lines[3],
	    "tevrin-flags --set ", "tevrin-flags --set rotate,+tr",
	    "tevrin-flags --game hexen2 --set sp",
	    // "--game" is the member pattern here, and "hexen2" a file: Quake's
	    // names, none of which begins so.
	    "tevrin-flags -m --game hexen2 --set +fi", "tevrin-flags --game hexen2 --set +fi" });
	for (std::size_t i = 0; i < wanted.size(); i++)
		EXPECT_EQ(set_of(offered[i]), wanted[i]) << lines[i];
	std::set<std::string> quake;
	for (const described_word &e : words.effects[0])
		quake.insert(e.word);
	EXPECT_EQ(set_of(offered[4]), quake);
	EXPECT_EQ(set_of(offered[5]),
	    (std::set<std::string>{ "rotate,+tracer", "rotate,+tracer2", "rotate,+tracer3" }));
	EXPECT_EQ(set_of(offered[6]), (std::set<std::string>{ "spit", "spell", "special_trans" }));
	// (fish offers what matches in part where nothing begins so.)
	EXPECT_EQ(set_of(offered[7]).count("+fireball"), 0u);
	EXPECT_EQ(offered[8], std::vector<std::string>{ "+fireball" });
}

TEST_P(Completion, OffersModelsArchivesAndFoldersFirstAndAnyFileWithoutThem)
{
	mkdir(path("maps").c_str(), 0755);
	mkdir(path("docs").c_str(), 0755);
	for (const char *name : { "pak0.pak", "PAK1.PK3", "Ранец Q.MDL", "b.Mdl", "notes.txt",
		 "-dash.mdl", "docs/readme.txt" })
		write(name, "");
	const auto offered = complete({ "tevrin-flags ", "tevrin-flags docs/", "tevrin-flags -m x ",
	    "tevrin-flags --member ", "tevrin-flags -- -" });
	const std::set<std::string> first = { "pak0.pak", "PAK1.PK3", "Ранец Q.MDL", "b.Mdl",
		"-dash.mdl", "docs", "maps" };
	// Those alone, where bash and zsh offer them; all files, those first,
	// where fish does.
	const auto expect_first = [&](const std::vector<std::string> &got) {
		if (GetParam() != shell::FISH) {
			EXPECT_EQ(set_of(got), first);
			return;
		}
		ASSERT_EQ(got.size(), first.size() + 1);
		EXPECT_EQ(set_of({ got.begin(), got.end() - 1 }), first);
		EXPECT_EQ(got.back(), "notes.txt");
	};
	expect_first(offered[0]);
	EXPECT_EQ(offered[1], std::vector<std::string>{ "readme.txt" });
	SCOPED_TRACE("after the member pattern");
	expect_first(offered[2]);
	EXPECT_EQ(offered[3], std::vector<std::string>{}) << "a pattern";
	EXPECT_EQ(offered[4], std::vector<std::string>{ "-dash.mdl" }) << "after --";
}

TEST_P(Completion, OffersTevrinItsModelsItsHelpAloneAndItsFlagValues)
{
	for (const char *name : { "player.mdl", "B.MDL", "pak0.pak" })
		write(name, "");
	mkdir(path("progs").c_str(), 0755);
	std::set<std::string> values;
	for (const described_word &v : words.flag_values)
		values.insert(v.word);
	ASSERT_EQ(values.size(), 9u);
	const auto offered = complete(
	    { "tevrin ", "tevrin /", "tevrin player.mdl ", "tevrin player.mdl B.MDL ",
		"tevrin player.mdl B.MDL 1", "tevrin player.mdl B.MDL 8 " });
	EXPECT_EQ(set_of(offered[0]),
	    (std::set<std::string>{ "/?", "player.mdl", "B.MDL", "progs" }));
	EXPECT_TRUE(set_of(offered[1]).count("/?"));
	EXPECT_EQ(set_of(offered[2]), (std::set<std::string>{ "player.mdl", "B.MDL", "progs" }));
	EXPECT_EQ(set_of(offered[3]), values);
	EXPECT_EQ(set_of(offered[4]), (std::set<std::string>{ "1", "16", "128" }));
	EXPECT_EQ(offered[5], std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, Completion, testing::Values(shell::BASH, shell::ZSH, shell::FISH),
    shell_name);

}  // namespace
