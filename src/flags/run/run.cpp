/*
 * Builds a run with its per-pattern flags unset, and turns what goes wrong or changes into values
 * for the callbacks of its sink. The problem callback is called without a test and so must be set,
 * while change may be left empty.
 */
#include "flags/run/run.h"

#include <utility>

report_run make_run(const run_settings &settings, report_sink sink)
{
	report_run run;
	run.settings = settings;
	run.sink = std::move(sink);
	// The flags share their indexes with the pattern lists, so the lists must keep their length
	// and order from here on.
	run.selected.assign(settings.members.size(), false);
	run.said.assign(settings.members.size(), false);
	run.textures_selected.assign(settings.texture_patterns.size(), false);
	return run;
}

problem problem_of(std::string_view file, const std::string_view *member, std::string what)
{
	problem found;
	found.file = file;
	// The pointer decides, not the name, so a member with an empty name still counts as one in an
	// archive.
	found.in_archive = member != nullptr;
	if (member != nullptr)
		found.member = *member;
	found.what = std::move(what);
	return found;
}

void tell_problem(report_run *run, std::string_view file, const std::string_view *member,
    std::string what)
{
	run->sink.problem(problem_of(file, member, std::move(what)));
}

void tell_change(report_run *run, change_event event)
{
	if (run->sink.change)
		run->sink.change(event);
}

void tell_run_problem(report_run *run, std::string what)
{
	problem found;
	found.of_run = true;
	found.what = std::move(what);
	run->sink.problem(found);
}

void tell_system_problem(report_run *run, std::string_view file, const std::string_view *member,
    std::string_view what, const std::string &system)
{
	problem found = problem_of(file, member, std::string(what) + system);
	found.system = system;
	run->sink.problem(found);
}
