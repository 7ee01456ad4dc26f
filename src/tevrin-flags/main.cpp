// tevrin-flags: reports, and changes in place, the whole flags field of
// Quake and Hexen II models, in files, folders and archives.
#include <algorithm>
#include <new>
#include <string>

#include "base/exit_status.h"
#include "base/print.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/expression.h"
#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/facts/explain.h"
#include "flags/find/paths.h"
#include "flags/output/rows.h"
#include "flags/run/patterns.h"
#include "flags/run/run.h"
#include "format/names.h"
#include "settings.h"
#include "tevrin-flags/options.h"

static const char USAGE[] =
    "usage: tevrin-flags [--game quake|hexen2] [--json] [-r] FILE...\n"
    "       tevrin-flags --set EXPR [--game quake|hexen2] [--json] FILE...\n"
    "       tevrin-flags --check [--strict] [--engine ENGINE] [--set EXPR] [OPTION]... FILE...\n"
    "       tevrin-flags --member PATTERN [--set EXPR] [OPTION]... ARCHIVE...\n"
    "       tevrin-flags --explain [--json]\n"
    "       tevrin-flags --help | --version\n";

static exit_status usage_error(const std::string &what)
{
	say_problem(what);
	say_error("%s", USAGE);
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

// The endings -r takes after the first, joined by commas.
static std::string other_endings()
{
	std::string text;
	for (const char *ending : GAME_FILE_ENDINGS)
		if (ending != GAME_FILE_ENDINGS[0])
			text += (text.empty() ? "" : ", ") + std::string(ending);
	return text;
}

// The help's lines of --engine: its text, the engines' names, wrapped in
// the column of the options' texts.
static std::string engine_lines()
{
	static constexpr std::size_t WIDTH = 76, INDENT = 23;
	std::string lines = "  --engine ENGINE      with --check, only the notes for ENGINE:";
	std::size_t column = lines.size();
	for (int i = 0; i < ENGINE_COUNT; i++) {
		const std::string word = engine_name(static_cast<engine>(i)) +
		    std::string(i + 2 < ENGINE_COUNT ? "," :
			    i + 2 == ENGINE_COUNT    ? " or" :
						       "");
		if (column + 1 + word.size() > WIDTH) {
			lines += "\n" + std::string(INDENT, ' ') + word;
			column = INDENT + word.size();
		} else {
			lines += " " + word;
			column += 1 + word.size();
		}
	}
	return lines + "\n";
}

static bool show_help()
{
	bool shown = say("%s", USAGE) &&
	    say("\n"
		"Reports the flags field of Quake and Hexen II models: the whole 32-bit\n"
		"field at offset 76 of the header, in hexadecimal, with the effects its\n"
		"bits select. A FILE is a model (IDPO, MD16 or RAPO), or a PAK or zip\n"
		"archive (PK3, PK4, KPF, ZIP) whose models are reported as\n"
		"ARCHIVE:MEMBER, as its bytes say, whatever its name.\n"
		"\n"
		"  --game quake|hexen2  name the effects as this game does (quake); a\n"
		"                       RAPO model is always named as in Hexen II\n"
		"  --json               one JSON object a model, a line each\n"
		"  -r, --recursive      every model and archive below a folder FILE (%s,\n"
		"                       %s)\n"
		"  -m, --member PATTERN the members of archives whose names match PATTERN\n"
		"                       (* ? [...], any case; may be given again)\n"
		"  --set EXPR           change the flags of each model FILE in place, and of\n"
		"                       the members --member selects in an archive\n"
		"  --check              after each model, the notes of what engines will do\n"
		"                       with its flags and its skins\n"
		"  --strict             with --check, any note is a failure (status 1)\n"
		"%s"
		"  --explain            the table of the bits: their names, and what each\n"
		"                       engine does with them\n"
		"  --help, --version    this help; the version\n"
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
		GAME_FILE_ENDINGS[0], other_endings().c_str(), engine_lines().c_str());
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

// Prints what a run finds: each row, and each problem after the rows that
// came before it.
static report_sink printing_to(row_printer *printer)
{
	report_sink sink;
	sink.model = [printer](const model_row &row, const model_place &, const byte_reader &) {
		print_row(printer, row);
	};
	sink.problem = [printer](const problem &found) {
		if (found.file.empty()) {
			write_rows(printer);
			say_problem(found.what);
		} else {
			const std::string_view member = found.member;
			complain(printer,
			    shown_name(found.file, found.in_archive ? &member : nullptr),
			    found.what);
		}
	};
	return sink;
}

// Reports or changes every FILE; the exit status.
static exit_status report_or_change(const flags_options &options, const flags_change &change)
{
	row_printer printer;
	printer.json = options.json;
	printer.on_terminal = !options.json && is_terminal(1);
	// A change is told as it is made; the names come from the command
	// line, so their column is known before the first.
	printer.at_once = options.set;
	for (const auto &file : options.files)
		printer.width = std::max(printer.width, shown_columns(file));
	report_run run = make_run(options.settings, printing_to(&printer));
	bool all_good = true;
	for (const auto &file : options.files) {
		const bool done = options.set ?
		    change_and_report_path(&run, &printer, file, change) :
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

int main(int argc, char **argv)
{
	ensure_standard_streams();
	flags_options options;
	flags_change change;
	std::string error;

	argv = arguments_in_utf8(&argc, argv);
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
		if ((options.settings.strict || options.settings.one_engine) &&
		    !options.settings.check)
			return usage_error("--strict and --engine go with --check");
		if (options.files.empty())
			return usage_error("no FILE given");
		if (options.set && options.settings.recursive)
			return usage_error("-r cannot be used with --set");
		if (options.set &&
		    !parse_change(options.expression, options.settings.names, &change, &error))
			return usage_error("--set: " + error);
		return report_or_change(options, change);
	} catch (const std::bad_alloc &) {
		// Each file's own shortage is said where it happens; this is the
		// program's.
		say_problem("out of memory");
		return STATUS_REFUSED;
	}
}
