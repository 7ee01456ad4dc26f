// One run of tevrin-flags over the files it is given: how it reports (the
// settings, which the command line fills in), where what it finds goes
// (each model's row, each problem, as values to its front end: the
// command line prints them, the page shows them), and which --member
// patterns have selected a model. Every source of models (read/, change/,
// find/) takes the run it works for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flags/facts/effects.h"
#include "flags/facts/engines.h"
#include "flags/run/row.h"
#include "format/reader.h"

struct run_settings {
	// Effects are named as in this game, and always as in Hexen II for a
	// mission-pack model.
	game names = game::QUAKE;
	bool recursive = false;  // a folder: every model and archive below it
	bool check = false;  // each model with its notes
	bool strict = false;  // a note is a failure
	bool one_engine = false;  // only the notes that apply to `only`
	engine only = engine::QUAKESPASM;
	// Each studio model's textures, a row each after the model's: those
	// whose names match one of `texture_patterns`, all where there is none.
	// With a pattern, --set changes the textures' flags.
	bool textures = false;
	std::vector<std::string> texture_patterns;
	// A model whose texture file is not there keeps its row, without
	// textures (the page, which is given files one by one).
	bool rows_without_textures = false;
	// Every studio model's textures are shown with it (the page): a texture
	// file named alone is said to be one in those words.
	bool textures_shown = false;
	// The members of archives reported or changed: those whose names match
	// one of these (format/pattern.h); all, when there is none.
	std::vector<std::string> members;
};

// What went wrong with a file, or with a member of an archive: the file as
// the run was given it or found it (an empty name too), the member
// (`in_archive`), and what is wrong as a message says it; or, `of_run`,
// what went wrong with the run itself, of no file. `system` holds the
// system's own words where it said what went wrong (a read or a write
// that failed); `what` then says them too.
struct problem {
	std::string file;
	std::string member;
	bool in_archive = false;
	bool of_run = false;
	std::string what;
	std::string system;
};

// What a change tells of the rows that come of it: the rows that follow
// are held, for they tell a change not made yet; the change is made, and
// they may be shown; the change is made and the program may end at once
// (an interrupt waits), so they are shown only where that takes no time;
// the change could not be made, and they are forgotten.
enum class change_event { HOLD, MADE, MADE_ENDING, NOT_MADE };

// Where a run's findings go, as they are found: each model's row, with
// where its bytes lie; each problem; and, of a run that changes models,
// what becomes of the rows of each change (none where no change is made).
struct report_sink {
	std::function<void(const model_row &row, const model_place &place)> model;
	std::function<void(const problem &found)> problem;
	std::function<void(change_event event)> change;
};

// Gives `use` a reader of a file's bytes and their count, while it is open.
using file_use = std::function<void(const byte_reader &read, long long size)>;

struct report_run {
	run_settings settings;
	report_sink sink;
	// Opens the file `path` that lies beside one the run reads (a studio
	// model's texture file), gives it to `use` and closes it: false, with
	// nothing given, where there is no such file to read. None where the
	// front end has no files to open.
	std::function<bool(const std::string &path, const file_use &use)> open_beside;
	// Of each --member pattern: whether it has selected a model so far, and
	// whether it has been said to select none in an archive (or could not
	// be, the archive being unreadable).
	std::vector<bool> selected, said;
	// Of each --texture pattern: whether it has selected a texture so far;
	// whether textures that could not be read (or changed, and were told
	// so) may have held one.
	std::vector<bool> textures_selected;
	bool textures_excused = false;
};

// A run with these settings, whose findings go to `sink`.
report_run make_run(const run_settings &settings, report_sink sink);

// The problem `what` of `file`, or of its member `*member` where it is
// given.
problem problem_of(std::string_view file, const std::string_view *member, std::string what);

// Gives the run's sink the problem `what` of `file`, or of its member
// `*member` where it is given.
void tell_problem(report_run *run, std::string_view file, const std::string_view *member,
    std::string what);

// Tells the run's sink what becomes of the rows of a change, where it
// takes it.
void tell_change(report_run *run, change_event event);

// Gives the run's sink the problem `what` of the run itself.
void tell_run_problem(report_run *run, std::string what);

// Gives the run's sink a read or a write of `file` that failed, in the
// system's words `system`, after `what` ("cannot write: ").
void tell_system_problem(report_run *run, std::string_view file, const std::string_view *member,
    std::string_view what, const std::string &system);
