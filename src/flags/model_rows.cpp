/*
 * Takes a model from its first bytes to its printed row, alike for plain files and archive
 * members. read_model parses the header and complains when it is unusable; print_model works from
 * that header and gathers notes when the settings ask for them. For archives, selects records
 * which patterns matched, both for the archive and for the run, and check_archive_patterns then
 * reports those the archive left unused.
 */
#include "flags/model_rows.h"

#include <algorithm>

#include "format/names.h"
#include "format/pattern.h"
#include "format/skins.h"

namespace {

// Why a file holds no model whose flags can be read, as the messages say
// it.
std::string problem_text(header_problem problem, const mdl_header &header)
{
	switch (problem) {
	case header_problem::NOT_A_MODEL:
		return "not a Quake model";
	case header_problem::TOO_SHORT:
		return "too short to be a model";
	case header_problem::WRONG_VERSION:
		return std::string("not a Quake model: ") + header.format + " of version " +
		    std::to_string(header.version);
	case header_problem::QTEST:
		return "QTest model: no flags field";
	case header_problem::HALF_LIFE:
		return "Half-Life model: its flags are at offset 136";
	case header_problem::NONE:
		break;
	}
	return "";
}

}  // namespace

std::string shown_name(std::string_view file, const std::string_view *member)
{
	std::string shown(file);
	if (member != nullptr)
		shown.append(":").append(*member);
	return shown;
}

bool read_model(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header)
{
	const header_problem problem = read_mdl_header(start.bytes, start.size, header);
	if (problem != header_problem::NONE)
		complain(&run->printer, shown_name(file, member), problem_text(problem, *header));
	return problem == header_problem::NONE;
}

bool print_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read)
{
	const report_settings &settings = run->settings;
	model_row row;
	row.file = file;
	row.in_archive = member != nullptr;
	if (member != nullptr)
		row.member = *member;
	row.header = header;
	// A Hexen II format overrides the names chosen in the settings.
	row.names = header.known->hexen2 ? game::HEXEN2 : settings.names;
	row.place = place;
	// Declared out here because row.notes points to it until the row is printed. Without the check
	// it stays empty, so strict cannot fail the model.
	std::vector<check_note> notes;
	if (settings.check) {
		skin_census skins;
		const skins_problem problem = census_of_skins(header, place.size, read, &skins);
		notes = notes_for(header, row.names, problem, skins);
		// Filtered before the strict test below, so notes about other engines do not make the
		// model a failure.
		if (settings.one_engine)
			std::erase_if(notes, [&](const check_note &note) {
				return (note.engines & set_of(settings.only)) == 0;
			});
		row.notes = &notes;
	}
	print_row(&run->printer, row, read);
	return !settings.strict || notes.empty();
}

bool selects(report_run *run, std::string_view name, std::vector<bool> *used)
{
	if (!ends_with_ignoring_case(name, ".mdl"))
		return false;
	const std::vector<std::string> &patterns = run->settings.members;
	bool selected = patterns.empty();
	// The loop goes on after a match, so that each pattern matching this name is marked as used.
	for (std::size_t i = 0; i < patterns.size(); i++)
		if (pattern_matches(patterns[i], name)) {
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
			complain(&run->printer, path,
			    "--member '" + run->settings.members[i] + "' selects no model in it");
			// Keeps check_patterns from complaining about the same pattern again.
			run->said[i] = true;
			all_used = false;
		}
	return all_used;
}
