#include "flags/read/model.h"

#include <vector>

#include "base/system_message.h"
#include "flags/facts/notes.h"
#include "format/census.h"
#include "format/inflate.h"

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

bool check_model_header(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header)
{
	const header_problem problem = read_mdl_header(start.bytes, start.size, header);
	if (problem != header_problem::NONE)
		tell_problem(run, file, member, problem_text(problem, *header));
	return problem == header_problem::NONE;
}

bool report_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read, bool *unreadable)
{
	const run_settings &settings = run->settings;
	model_row row;
	row.file = file;
	row.in_archive = member != nullptr;
	if (member != nullptr)
		row.member = *member;
	row.header = header;
	row.names = header.known->hexen2 ? game::HEXEN2 : settings.names;
	std::vector<check_note> notes;
	if (settings.check) {
		const model_census census = census_of_model(header, place.size, read);
		if (census_read_failed(census)) {
			if (unreadable != nullptr)
				*unreadable = true;
			else
				tell_system_problem(run, file, nullptr, "", system_message());
			return false;
		}
		if (census_corrupt(census)) {
			tell_problem(run, file, member, CORRUPT_DEFLATED);
			return false;
		}
		notes = notes_for(header, row.names, census);
		if (settings.one_engine)
			keep_notes_of(&notes, settings.only);
		row.notes = &notes;
	}
	run->sink.model(row, place);
	return !settings.strict || !strict_failure(notes);
}
