/*
 * Matches names against the run's --member and --texture patterns and keeps, in flags held by the
 * run, which pattern has taken something so far. Members and textures are selected first, file by
 * file; check_patterns comes after the last file and tells of each pattern whose flag is still
 * unset, passing over those already told of or excused.
 */
#include "flags/run/patterns.h"

#include "format/names.h"
#include "format/pattern.h"

bool select_member(report_run *run, std::string_view name, std::vector<bool> *used)
{
	if (!is_model_file_name(name))
		return false;
	const std::vector<std::string> &patterns = run->settings.members;
	bool selected = patterns.empty();
	for (std::size_t i = 0; i < patterns.size(); i++)
		if (pattern_matches(patterns[i], name)) {
			// The loop goes on after a match, since one name may match several patterns and each
			// must be marked, or it would later be told as selecting nothing.
			selected = true;
			(*used)[i] = true;
			run->selected[i] = true;
		}
	return selected;
}

bool check_archive_patterns(report_run *run, const std::string &path, const std::vector<bool> &used)
{
	bool all_used = true;
	for (std::size_t i = 0; i < used.size(); i++)
		if (!used[i]) {
			tell_problem(run, path, nullptr,
			    "--member '" + run->settings.members[i] + "' selects no model in it");
			// Keeps check_patterns from telling of this pattern again after the last file.
			run->said[i] = true;
			all_used = false;
		}
	return all_used;
}

void select_textures(report_run *run, std::vector<studio_texture> *textures)
{
	const std::vector<std::string> &patterns = run->settings.texture_patterns;
	if (patterns.empty())
		return;
	std::erase_if(*textures, [&](const studio_texture &t) {
		bool selected = false;
		for (std::size_t i = 0; i < patterns.size(); i++)
			if (pattern_matches(patterns[i], t.name)) {
				selected = true;
				// Marked while filtering, so a texture that is kept has marked each pattern that
				// matches it.
				run->textures_selected[i] = true;
			}
		return !selected;
	});
}

bool check_patterns(report_run *run)
{
	bool all_selected = true;
	for (std::size_t i = 0; i < run->settings.texture_patterns.size(); i++)
		if (!run->textures_selected[i] && !run->textures_excused) {
			tell_run_problem(run,
			    "--texture '" + run->settings.texture_patterns[i] +
				"' selects no texture of any model");
			all_selected = false;
		}
	for (std::size_t i = 0; i < run->settings.members.size(); i++)
		if (!run->selected[i] && !run->said[i]) {
			tell_run_problem(run,
			    "--member '" + run->settings.members[i] +
				"' selects no model in any archive");
			all_selected = false;
		}
	return all_selected;
}

void excuse_patterns(report_run *run)
{
	run->textures_excused = true;
	for (std::size_t i = 0; i < run->said.size(); i++)
		if (!run->selected[i])
			run->said[i] = true;
}
