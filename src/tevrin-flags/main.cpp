// tevrin-flags: reports, and changes in place, the whole flags field of
// Quake and Hexen II models, and the flags of Half-Life's studio models and
// their textures, in files, folders and archives.
#include <algorithm>
#include <map>
#include <new>
#include <string>

#include "base/exit_status.h"
#include "base/print.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/expression.h"
#include "flags/explain/explain.h"
#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/find/paths.h"
#include "flags/find/quake_folder.h"
#include "flags/notes/slots.h"
#include "flags/notes/words.h"
#include "flags/output/columns.h"
#include "flags/output/rows.h"
#include "flags/output/slots.h"
#include "flags/run/patterns.h"
#include "flags/run/run.h"
#include "format/mdl_header.h"
#include "format/names.h"
#include "settings.h"
#include "tevrin-flags/options.h"

// What --game takes, as the usage lines and the help show it:
// "--game quake|hexen2".
static std::string game_option()
{
	std::string shown = "--game ";
	for (game g : chosen_games())
		shown += std::string(shown.back() == ' ' ? "" : "|") + game_key(g);
	return shown;
}

static std::string usage()
{
	const std::string game = game_option();
	return "usage: tevrin-flags [" + game +
	    "] [--json] [-r] FILE...\n"
	    "       tevrin-flags --set EXPR [" +
	    game +
	    "] [--json] FILE...\n"
	    "       tevrin-flags --check [--strict] [--engine ENGINE] [--set EXPR] [OPTION]... "
	    "FILE...\n"
	    "       tevrin-flags --member PATTERN [--set EXPR] [OPTION]... ARCHIVE...\n"
	    "       tevrin-flags [--textures] [--texture PATTERN] [--set EXPR] [OPTION]... FILE...\n"
	    "       tevrin-flags --slots [--mod NAME]... [--engine ENGINE] [--check] [OPTION]... "
	    "QUAKEDIR\n"
	    "       tevrin-flags --explain [--json]\n"
	    "       tevrin-flags --help | --version\n";
}

static exit_status usage_error(const std::string &what)
{
	say_problem(what);
	say_error("%s", usage().c_str());
	return STATUS_USAGE;
}

// The status of a text printed alone: a help or a version that could not
// be written is said, as a lost report is.
static exit_status shown_or_said(bool shown)
{
	if (shown)
		return STATUS_OK;
	complain(nullptr, "standard output", system_message());
	return STATUS_REFUSED;
}

// The column of the options' texts in the help, and the width they are
// wrapped in; the width the help's first paragraph is wrapped in.
static constexpr std::size_t TEXT_COLUMN = 23, HELP_WIDTH = 76, PARAGRAPH_WIDTH = 72;

// `text` with a line break in place of the last space before each line
// would grow wider than `width`.
static std::string wrapped(const std::string &text, std::size_t width)
{
	const std::vector<std::string> lines = wrapped_lines(text, width, 0, 0);
	std::string joined = lines[0];
	for (std::size_t i = 1; i < lines.size(); i++)
		joined += "\n" + lines[i];
	return joined;
}

// What the help says tevrin-flags reads, from the tables of the games, of
// the model formats and of the archives, wrapped.
static std::string reads_text()
{
	std::vector<std::string> games, quake, studio, others, archives;
	for (game g : chosen_games())
		games.push_back(game_name(g));
	long long quake_offset = 0, studio_offset = 0;
	const model_format *previous = nullptr;
	for (const model_format &f : model_formats()) {
		const bool twin = previous != nullptr &&
		    std::string_view(previous->identifier) == f.identifier;
		previous = &f;
		if (f.studio) {
			studio.push_back(f.identifier);
			studio_offset = f.flags_offset;
		} else if (f.alias) {
			quake.push_back(f.identifier);
			quake_offset = f.flags_offset;
		} else if (!twin) {
			// "An MD3 model (IDP3) has its flags at offset 72", then "an IQM
			// model (INTERQUAKEMODEL) at 24".
			std::string other = std::string(f.title) + " (" + f.identifier + ")" +
			    (others.empty() ? " has its flags at offset " : " at ") +
			    std::to_string(f.flags_offset);
			if (others.empty())
				other[0] = upper_ascii(other[0]);
			others.push_back(other);
		}
	}
	for (const char *ending : GAME_FILE_ENDINGS)
		if (is_zip_ending(ending)) {
			std::string kind = ending + 1;
			for (char &c : kind)
				c = upper_ascii(c);
			archives.push_back(kind);
		}
	return wrapped("Reports the flags field of " + listed(games) +
		" models: the whole 32-bit field at offset " + std::to_string(quake_offset) +
		" of the header, in hexadecimal, with the effects its bits select. A FILE is a "
		"model (" +
		word_list(quake, " or ") + "), or a PAK or zip archive (" +
		word_list(archives, ", ") +
		") whose models are reported as ARCHIVE:MEMBER, as its bytes say, whatever its "
		"name. " +
		(others.empty() ? std::string() : listed(others) + ", named as Quake's. ") +
		"A Half-Life model (" + word_list(studio, " or ") + ") has its flags at offset " +
		std::to_string(studio_offset) +
		", and each texture its own, named as Half-Life names them (--explain lists "
		"them).",
	    PARAGRAPH_WIDTH);
}

// What -r reads, in the help's words: its text, and the endings it takes,
// wrapped after the first.
static std::string recursive_text()
{
	std::string text = std::string("every model and archive below a folder FILE (") +
	    GAME_FILE_ENDINGS[0] + ",\n";
	for (const char *ending : GAME_FILE_ENDINGS)
		if (ending != GAME_FILE_ENDINGS[0])
			text += std::string(text.back() == '\n' ? "" : ", ") + ending;
	return text + ")";
}

// What --engine takes, in the help's words: its text, and the engines'
// names, wrapped in the column of the options' texts.
static std::string engine_text()
{
	std::string text = "with --check, only the notes for ENGINE; with\n--slots, ENGINE alone:";
	std::size_t column = TEXT_COLUMN + text.size() - text.rfind('\n') - 1;
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const std::string word = engine_name(static_cast<engine>(i)) +
		    std::string(i + 2 < ENGINE_COUNT ? "," :
			    i + 2 == ENGINE_COUNT    ? " or" :
						       "");
		if (column + 1 + word.size() > HELP_WIDTH) {
			text += "\n" + word;
			column = TEXT_COLUMN + word.size();
		} else {
			text += " " + word;
			column += 1 + word.size();
		}
	}
	return text;
}

// The help's lines of the options, from their table: each option as it is
// shown, and its text beside it, a line after another in the column.
static std::string option_lines()
{
	std::string lines;
	for (const option_entry &option : option_table()) {
		const std::string text = option.help != nullptr ? option.help :
		    option.value == option_value::ENGINE        ? engine_text() :
								  recursive_text();
		if (text.empty())
			continue;
		std::string shown = std::string("  ") +
		    (option.value == option_value::GAME ? game_option() : option.shown);
		shown.append(shown.size() < TEXT_COLUMN - 1 ? TEXT_COLUMN - shown.size() : 1, ' ');
		std::size_t start = 0;
		for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
		     start = end + 1) {
			lines += shown + text.substr(start, end - start) + "\n";
			shown = std::string(TEXT_COLUMN, ' ');
		}
		lines += shown + text.substr(start) + "\n";
	}
	return lines;
}

static bool show_help()
{
	bool shown = say("%s", usage().c_str()) &&
	    say("\n"
		"%s\n"
		"\n"
		"%s"
		"\n"
		"EXPR is a list of terms, separated by commas: an effect's name, bitN, or\n"
		"a number (decimal, or hexadecimal after 0x), each with an optional +\n"
		"(set these bits) or - (clear them). Terms without a sign give the new\n"
		"value; the signed ones then change it, or the model's own value when\n"
		"every term has a sign:\n"
		"  --set rotate            the flags become 8 (0x00000008)\n"
		"  --set +holey            bit 14 is set, and the rest kept\n"
		"  --set -rotate,+tracer   bit 3 is cleared and bit 4 set\n"
		"\n"
		"The effects (* Hexen II only):\n",
		reads_text().c_str(), option_lines().c_str());
	for (const effect &e : effects())
		shown = shown &&
		    say("  %2d %c %-13s %s\n", e.bit, e.quake ? ' ' : '*', e.name, e.note);
	return shown &&
	    say("%s",
		"Any other bit N is named bitN.\n"
		"\n"
		"Exit status: 0 when every FILE was reported or changed, 1 when any\n"
		"failed, 2 for a usage error.\n");
}

// How long a program that is interrupted waits for its output to take the
// rows of the changes it made, before it ends.
static constexpr int LAST_ROWS_MILLISECONDS = 50;

static bool write_before_ending(const char *text, std::size_t size)
{
	return write_within(1, text, size, LAST_ROWS_MILLISECONDS);
}

// Prints what a run finds: each row, and each problem after the rows that
// came before it; the rows of a change once it is made, those of a change
// not made never.
static report_sink printing_to(row_printer *printer)
{
	report_sink sink;
	sink.model = [printer](const model_row &row, const model_place &) {
		print_row(printer, row);
	};
	sink.problem = [printer](const problem &found) {
		if (found.of_run) {
			write_rows(printer);
			say_problem(found.what);
		} else {
			const std::string_view member = found.member;
			complain(printer,
			    shown_name(found.file, found.in_archive ? &member : nullptr),
			    found.what);
		}
	};
	sink.change = [printer](change_event event) {
		printer->holding = event == change_event::HOLD;
		if (event == change_event::MADE)
			write_rows(printer);
		else if (event == change_event::MADE_ENDING)
			write_rows(printer, write_before_ending);
		else if (event == change_event::NOT_MADE)
			drop_rows(printer);
	};
	return sink;
}

// Reports or changes every FILE; the exit status.
static exit_status report_or_change(const flags_options &options, const set_change &change)
{
	row_printer printer;
	printer.json = options.json;
	printer.on_terminal = !options.json && is_terminal(1);
	printer.window_columns = printer.on_terminal ? terminal_columns(1) : 0;
	// A change is told as it is made; the names come from the command
	// line, so their column is known before the first.
	printer.at_once = options.set;
	for (const auto &file : options.files)
		printer.width = std::max(printer.width, shown_columns(file));
	report_run run = make_run(options.settings, printing_to(&printer));
	run.open_beside = open_file_beside;
	bool all_good = true;
	for (const auto &file : options.files) {
		const bool done = options.set ? change_and_report_path(&run, file, change) :
						report_path(&run, file);
		all_good = done && all_good;
	}
	finish_rows(&printer);
	all_good = check_patterns(&run) && all_good;
	if (printer.lost) {
		complain(nullptr, "standard output", printer.lost_error);
		all_good = false;
	}
	return all_good ? STATUS_OK : STATUS_REFUSED;
}

// The names of the folders of a Quake folder that an engine may search,
// and of the archives of its own there, from their rows; the mods asked
// for.
static void searched_names(const std::vector<std::string> &mods, std::vector<std::string> *games,
    std::vector<std::string> *archives)
{
	*games = mods;
	for (const search_fact &f : search_facts()) {
		for (const char *name :
		    { f.base, f.always, f.below_base, f.above_base, f.above_packs })
			if (name != nullptr)
				games->push_back(name);
		for (const char *pack : f.packs)
			if (pack != nullptr)
				games->push_back(pack);
		for (const char *name : { f.engine_pak, f.engine_zip, f.lowest })
			if (name != nullptr)
				archives->push_back(name);
	}
}

// Reports which copy of each model's name in the Quake folder `root` each
// engine loads; the exit status.
static exit_status report_slots(const flags_options &options, const std::string &root)
{
	bool all_good = true;
	const tree_problem told = [&](const std::string &path, const std::string &what) {
		complain(nullptr, path, what);
		all_good = false;
	};
	std::vector<std::string> games, archives;
	searched_names(options.mods, &games, &archives);
	quake_tree tree;
	tree.names_ignore_case = file_names_ignore_case();
	std::string error;
	if (!read_quake_folder(root, games, archives, &tree, told, &error)) {
		complain(nullptr, root, error);
		return STATUS_REFUSED;
	}
	slots_request request;
	request.mods = options.mods;
	if (options.settings.one_engine)
		request.engines.push_back(options.settings.only);
	const std::vector<engine> engines = engines_for(tree, request);
	if (engines.empty()) {
		complain(nullptr, root,
		    request.engines.empty() ? "holds no id1 or data1 folder: no engine plays it" :
					      "holds no base folder of the game this engine plays");
		return STATUS_REFUSED;
	}
	std::vector<engine_search> searches;
	for (engine e : engines)
		searches.push_back(make_search(tree, e, request));
	const tree_index index = index_tree(tree);
	std::map<int, skin_layout> layouts_read;
	const skin_reader layouts = [&](int file) {
		auto found = layouts_read.find(file);
		if (found == layouts_read.end())
			found = layouts_read.emplace(file, read_skin_layout(root, tree, file, told))
				    .first;
		return found->second;
	};
	slot_printer printer;
	printer.json = options.json;
	printer.on_terminal = !options.json && is_terminal(1);
	printer.window_columns = printer.on_terminal ? terminal_columns(1) : 0;
	printer.root = root;
	printer.names = options.settings.names;
	const alpha_reader alpha = [&](int file) {
		return read_image_alpha(root, tree, file, told);
	};
	const census_reader census = [&](int file, mdl_header *header, model_census *counted) {
		return read_tree_model(
		    root, tree, file,
		    [&](const byte_reader &read, long long size, const mdl_header &h) {
			    *header = h;
			    if (h.known->alias)
				    *counted = census_of_model(h, size, read);
		    },
		    told);
	};
	std::vector<check_note> notes;
	for_each_slot(tree, index, searches, layouts, [&](const slot_answer &answer) {
		notes.clear();
		if (options.settings.check) {
			notes = slot_notes(tree, index, searches, answer, root,
			    options.settings.names, layouts, alpha);
			const std::vector<check_note> own = copy_notes(tree, answer, root,
			    options.settings.names, census);
			notes.insert(notes.end(), own.begin(), own.end());
			if (options.settings.one_engine)
				keep_notes_of(&notes, options.settings.only);
			if (options.settings.strict &&
			    (slot_differs(answer) || strict_failure(notes)))
				all_good = false;
		}
		print_slot(&printer, tree, searches, answer,
		    options.settings.check ? &notes : nullptr);
	});
	if (!finish_slots(&printer)) {
		complain(nullptr, "standard output", printer.lost_error);
		all_good = false;
	}
	return all_good ? STATUS_OK : STATUS_REFUSED;
}

// Reports, changes or explains as the arguments after the program's name
// ask; the exit status.
static exit_status run(int argc, char **argv)
{
	flags_options options;
	set_change change;
	std::string error;

	try {
		if (!parse_options(argc, argv, &options, &error))
			return usage_error(error);
		if (options.help)
			return shown_or_said(show_help());
		if (options.version)
			return shown_or_said(say("tevrin-flags %s\n", TEVRIN_VERSION));
		if (options.explain &&
		    (!options.files.empty() || options.set || options.settings.check))
			return usage_error("--explain takes no FILE, --set or --check");
		if (options.explain) {
			const std::string table = explanation(options.json);
			return shown_or_said(print_block(table.data(), table.size()));
		}
		if (!options.mods.empty() && !options.slots)
			return usage_error("--mod goes with --slots");
		if (options.slots &&
		    (options.files.size() != 1 || options.set || options.settings.recursive))
			return usage_error("--slots takes one QUAKEDIR, and no --set or -r");
		if (options.slots)
			return report_slots(options, options.files[0]);
		if ((options.settings.strict || options.settings.one_engine) &&
		    !options.settings.check)
			return usage_error("--strict and --engine go with --check");
		if (options.files.empty())
			return usage_error("no FILE given");
		if (!options.settings.texture_patterns.empty())
			options.settings.textures = true;
		if (options.set && options.settings.recursive)
			return usage_error("-r cannot be used with --set");
		if (options.set &&
		    !read_set_change(options.expression, options.settings.names,
			!options.settings.texture_patterns.empty(), &change, &error))
			return usage_error("--set: " + error);
		return report_or_change(options, change);
	} catch (const std::bad_alloc &) {
		// Each file's own shortage is said where it happens; this is the
		// program's.
		say_problem("out of memory");
		return STATUS_REFUSED;
	}
}

// The width the texts of a window of its own are wrapped in: the
// window's, short of its last column (a console that is given a line as
// wide as its window adds an empty line after it), and at most the help's.
static std::size_t window_width()
{
	const std::size_t columns = terminal_columns(1);
	return columns > 20 && columns - 1 < HELP_WIDTH ? columns - 1 : HELP_WIDTH;
}

// What a double click on the program, with nothing dropped on it, says:
// what to drop on it, where the page is, and where the help is.
static exit_status explain_window()
{
	const std::vector<std::string> models(std::begin(MODEL_FILE_ENDINGS),
	    std::end(MODEL_FILE_ENDINGS));
	std::vector<std::string> archives;
	for (const char *ending : GAME_FILE_ENDINGS)
		if (std::find(models.begin(), models.end(), ending) == models.end())
			archives.push_back(ending);
	char folder[PATH_SIZE];
	std::string page;
	if (program_folder(folder, sizeof folder)) {
		page = std::string(folder) + FOLDER_SEPARATOR + TEVRIN_PAGE_FOLDER +
		    FOLDER_SEPARATOR + "index.html";
		const int fd = open_input(page.c_str());
		if (fd < 0)
			page.clear();
		else
			close_file(fd);
	}
	if (page.empty())
		page = std::string(TEVRIN_PAGE_FOLDER) + FOLDER_SEPARATOR +
		    "index.html, in the folder of the programs' zip,";
	std::vector<std::string> games;
	for (game g : chosen_games())
		games.push_back(game_name(g));
	games.push_back("Half-Life");
	const std::size_t width = window_width();
	const std::string text = wrapped("tevrin-flags reports the flags field of " +
					 listed(games) +
					 " models, and what each engine does with them.",
				     width) +
	    "\n\n" +
	    wrapped("To check models (" + word_list(models, ", ") + "), archives (" +
		    word_list(archives, ", ") +
		    ") or whole folders, drop them on this program in Explorer. This window "
		    "then shows each model's flags and what every engine does with it, and "
		    "stays open until a key is pressed.",
		width) +
	    "\n\n" +
	    wrapped("The page " + page +
		    " shows the same in a web browser, with the models as the engines draw "
		    "them, and changes their flags.",
		width) +
	    "\n\n" + wrapped("In a console, tevrin-flags --help tells all it can do.", width) +
	    "\n";
	return shown_or_said(say("%s", text.c_str()));
}

// The title of the window of files dropped on the program: the command
// that reports them, with the last part of each name.
static std::string drop_title(int argc, char **argv)
{
	// A title is shown on one line: a few names say what was dropped.
	static constexpr std::size_t MOST_SHOWN = 160;
	std::string title = "tevrin-flags";
	for (const char *option : DROP_OPTIONS)
		title += std::string(" ") + option;
	for (int i = 1; i < argc; i++) {
		std::string name = argv[i];
		while (name.size() > 1 && (name.back() == '\\' || name.back() == '/'))
			name.pop_back();
		name = name.substr(name.find_last_of("\\/") + 1);
		if (name.find(' ') != std::string::npos)
			name = "\"" + name + "\"";
		if (title.size() + 1 + name.size() > MOST_SHOWN) {
			title += " ...";
			break;
		}
		title += " " + name;
	}
	return title;
}

// Runs as Explorer starts the program, in a window made for it alone: the
// files dropped on it reported as DROP_OPTIONS report them, a double click
// explained, any other arguments as they are; then waits for a key, so that
// the window stays until its text has been read.
static exit_status run_in_own_window(int argc, char **argv)
{
	exit_status status;
	if (argc < 2) {
		status = explain_window();
	} else if (dropped_files(argc, argv)) {
		set_window_title(drop_title(argc, argv).c_str());
		std::vector<char *> checked = { argv[0] };
		std::vector<std::string> options(std::begin(DROP_OPTIONS), std::end(DROP_OPTIONS));
		for (std::string &option : options)
			checked.push_back(option.data());
		checked.insert(checked.end(), argv + 1, argv + argc);
		checked.push_back(nullptr);
		status = run(static_cast<int>(checked.size() - 1), checked.data());
	} else {
		status = run(argc, argv);
	}
	say("\nPress any key to close this window.\n");
	wait_for_key();
	return status;
}

int main(int argc, char **argv)
{
	ensure_standard_streams();
	argv = arguments_in_utf8(&argc, argv);
	if (in_window_of_its_own(read_console_facts()))
		return run_in_own_window(argc, argv);
	return run(argc, argv);
}
