/*
 * Takes one model from its first bytes to a finished row, or to a problem told to the run.
 * check_model_header parses and judges the start; report_model then gathers textures or a census
 * as the settings ask, turns them into notes, and hands the row to the run's sink. Reading goes
 * through a byte_reader, so the same path serves plain files and archive members. Failed reads
 * travel as codes, apart from faults in the data, since the two are told differently.
 */
#include "flags/read/model.h"

#include <vector>

#include "base/system_message.h"
#include "flags/facts/engines.h"
#include "flags/notes/notes.h"
#include "flags/notes/studio.h"
#include "flags/notes/words.h"
#include "flags/run/patterns.h"
#include "format/census.h"
#include "format/inflate.h"
#include "format/names.h"

namespace {

// Where the engines that take the flags of the model `name` of a format of
// no flags field from elsewhere take them, after "; " ("FTE takes its
// flags from x.mdl"), or an empty text where none does.
std::string borrowed_text(const flagless_format &format, std::string_view name)
{
	const borrowed_flags from = flags_elsewhere(format.name);
	const std::size_t dot = name.rfind('.');
	const std::string stem(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
	// A model named as the .mdl it would take its flags from is its own:
	// FTE reads the .md1 of its name instead, the others none.
	const bool named_mdl = ends_with_ignoring_case(name, MODEL_ENDING);
	// For a model a/x.md3 the stem is a/x and the text ends in a/x.mdl; for a/x.mdl it ends in
	// a/x.md1, and only the engines in `from_md1` count.
	const engine_set taking = named_mdl ? from.from_md1 : from.from_md1 | from.from_slot;
	if (taking == 0)
		return "";
	return "; " + titles(taking) + " " + agreeing_with_bits(taking, TAKE) + " its flags from " +
	    stem + (named_mdl ? MD1_ENDING : MODEL_ENDING);
}

// The first format of `identifier`, or nullptr.
const model_format *format_named(std::string_view identifier)
{
	for (const model_format &f : model_formats())
		if (identifier == f.identifier)
			return &f;
	return nullptr;
}

}  // namespace

std::string header_problem_text(header_problem problem, const mdl_header &header,
    std::string_view name)
{
	switch (problem) {
	case header_problem::NOT_A_MODEL:
		return "not a Quake model";
	case header_problem::TOO_SHORT:
		return "too short to be a model";
	case header_problem::WRONG_VERSION:
		if (const model_format *f = format_named(header.format); f != nullptr && !f->alias)
			return std::string("not ") + f->title + " of version " +
			    versions_of(f->identifier) + ": " + header.format + " of version " +
			    std::to_string(header.version);
		return std::string("not a Quake model: ") + header.format + " of version " +
		    std::to_string(header.version);
	case header_problem::NO_FLAGS_FIELD:
		return std::string(header.flagless->title) + ": no flags field" +
		    borrowed_text(*header.flagless, name);
	case header_problem::QTEST:
		return "QTest model: no flags field";
	case header_problem::STUDIO_LENGTH:
		return "Half-Life model whose length field (" +
		    std::to_string(header.studio.length) + ") is less than its header of " +
		    std::to_string(STUDIO_HEADER_SIZE) + " bytes: it is left alone";
	case header_problem::TEXTURE_FILE:
		return "Half-Life texture file: its textures are reported with their model, "
		       "with --textures";
	case header_problem::SEQUENCE_FILE:
		return "Half-Life sequence file: no flags field";
	case header_problem::NONE:
		break;
	}
	return "";
}

namespace {

// Reads the texture table of the texture file that `read` reads, `size`
// bytes, found as `name`. False, with why, where it is not one.
bool read_texture_file(const byte_reader &read, long long size, const std::string &name,
    std::vector<studio_texture> *textures, texture_fault *fault, bool count)
{
	unsigned char bytes[STUDIO_HEADER_SIZE];
	const long long n = read(bytes, sizeof bytes, 0);
	if (n < 0) {
		fault->failure = n;
		return false;
	}
	mdl_header header;
	if (read_mdl_header(bytes, static_cast<std::size_t>(n), &header) !=
	    header_problem::TEXTURE_FILE) {
		// Setting `from` marks a fault with which report_model still gives the model its row; the
		// other failures here leave `from` alone, and there the row is given up.
		fault->what = "its textures are in " + name + ", which is not a texture file";
		fault->from = textures_from::NOT_A_TEXTURE_FILE;
		fault->file = name;
		return false;
	}
	std::string why;
	if (!read_texture_table(read, header.studio, size, textures, &why, &fault->failure)) {
		if (fault->failure == 0)
			fault->what = name + ": " + why;
		return false;
	}
	return !count || count_see_through(read, size, textures, &fault->failure);
}

}  // namespace

// A nonzero texture count means the table is in the model itself; zero sends the search to a
// texture file through `beside`. `texture_file` is set only when the textures came from such a
// file, so one passed in empty and still empty after success means the model's own. On false,
// `fault` says why: `failure` for a read, `from` with `what` for a file that is missing or is no
// texture file, `what` alone for a bad table.
bool read_textures(std::string_view file, const std::string_view *member, const mdl_header &header,
    long long size, const byte_reader &read, const files_beside *beside,
    std::vector<studio_texture> *textures, std::string *texture_file, texture_fault *fault,
    bool count)
{
	if (header.studio.texture_count != 0) {
		std::string why;
		if (read_texture_table(read, header.studio, size, textures, &why, &fault->failure))
			return !count || count_see_through(read, size, textures, &fault->failure);
		if (fault->failure == 0)
			fault->what = why;
		return false;
	}
	// Inside an archive the member's name, not the archive's, leads to the texture file.
	const std::string_view own = member != nullptr ? *member : file;
	bool good = false;
	const std::string name = find_texture_file(own, [&](const std::string &candidate) {
		// The search goes by what `beside` returns; how the reading went is kept apart in `good`.
		// A file that was found but is bad thus gives false with its own fault, not the message
		// for a missing one.
		return beside != nullptr && *beside &&
		    (*beside)(candidate, [&](const byte_reader &r, long long bytes) {
			    good = read_texture_file(r, bytes, candidate, textures, fault, count);
		    });
	});
	if (!name.empty()) {
		if (good)
			*texture_file = name;
		return good;
	}
	fault->file = texture_file_name(own);
	fault->what = "its textures are in its texture file, " + fault->file +
	    ", which is not there";
	fault->from = textures_from::MISSING;
	return false;
}

// QTEST is not among these, though it has no flags field either, so it is told even for a file
// found in a folder.
bool is_passed_over(header_problem problem)
{
	return problem == header_problem::TEXTURE_FILE ||
	    problem == header_problem::SEQUENCE_FILE || problem == header_problem::NO_FLAGS_FIELD;
}

// A caller that gives `passed_over` wants such files skipped: false then comes with nothing told,
// and `*passed_over` must be looked at to tell a skip from a failure. With nullptr they are told
// like other problems. `header` is needed for the message even when the model was refused.
bool check_model_header(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header, bool *passed_over)
{
	const header_problem problem = read_mdl_header(start.bytes, start.size, header);
	const bool of_a_model = is_passed_over(problem);
	if (passed_over != nullptr)
		*passed_over = of_a_model;
	if (of_a_model && passed_over != nullptr)
		return false;
	if (problem == header_problem::TEXTURE_FILE && run->settings.textures_shown)
		tell_problem(run, file, member, TEXTURE_FILE_SHOWN);
	else if (problem != header_problem::NONE)
		tell_problem(run, file, member,
		    header_problem_text(problem, *header, member != nullptr ? *member : file));
	return problem == header_problem::NONE;
}

bool check_census(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read, bool *unreadable,
    model_census *census)
{
	*census = census_of_model(header, place.size, read);
	if (census_read_failed(*census)) {
		// With `unreadable` the failure is only marked, for the caller to tell; otherwise it is
		// told of the file, without the member, since it was the file that could not be read.
		if (unreadable != nullptr)
			*unreadable = true;
		else
			tell_system_problem(run, file, nullptr, "", system_message());
		return false;
	}
	if (census_corrupt(*census)) {
		tell_problem(run, file, member, CORRUPT_DEFLATED);
		return false;
	}
	return true;
}

// The order matters: textures first, since the studio notes need them, then the notes, then the
// row, and last the problem of textures that were not found. False can therefore come after a row
// was given as well as without one. `row.notes` and `row.textures` point to locals of this call,
// so a sink must copy what it keeps longer.
bool report_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read, bool *unreadable,
    const files_beside *beside, const model_read *known)
{
	const run_settings &settings = run->settings;
	model_row row;
	row.file = file;
	row.in_archive = member != nullptr;
	if (member != nullptr)
		row.member = *member;
	row.header = header;
	row.names = header.known->studio ? game::HALF_LIFE :
	    header.known->hexen2         ? game::HEXEN2 :
					   settings.names;
	std::vector<check_note> notes;
	std::vector<studio_texture> textures;
	std::string texture_file;
	const bool studio = header.known->studio;
	textures_from from = textures_from::OWN;
	// Textures asked for that are in no texture file to be found: what
	// kept them, told after the row.
	std::string without_textures;
	if (studio && known != nullptr && known->textures_known) {
		textures = known->textures;
		texture_file = known->texture_file;
		from = texture_file.empty() ? textures_from::OWN : textures_from::TEXTURE_FILE;
	} else if (studio && (settings.textures || settings.check)) {
		texture_fault fault;
		if (read_textures(file, member, header, place.size, read, beside, &textures,
			&texture_file, &fault, settings.check)) {
			from = texture_file.empty() ? textures_from::OWN :
						      textures_from::TEXTURE_FILE;
		} else if (fault.from != textures_from::OWN) {
			// A texture file not there is a note of --check; the model
			// keeps its row.
			from = fault.from;
			texture_file = fault.file;
			// When textures were asked for, their absence makes the call fail, but only after the
			// row is out; with --check alone, or with `rows_without_textures`, it does not.
			if (settings.textures && !settings.rows_without_textures) {
				without_textures = fault.what;
				run->textures_excused = true;
			}
		} else {
			// The --texture patterns may have matched what was not read.
			run->textures_excused = true;
			if (fault.failure == READ_FAILED && unreadable != nullptr)
				*unreadable = true;
			else if (fault.failure == READ_FAILED)
				tell_system_problem(run, file, nullptr, "", system_message());
			else
				tell_problem(run, file, member,
				    fault.failure == READ_CORRUPT ? CORRUPT_DEFLATED : fault.what);
			return false;
		}
	}
	if (settings.check && studio) {
		notes = studio_notes({ &header, place.size, &textures, from, texture_file });
		if (settings.one_engine)
			keep_notes_of(&notes, settings.only);
		row.notes = &notes;
	}
	row.from = from;
	row.texture_file = texture_file;
	if (settings.textures && studio && without_textures.empty()) {
		// Selecting works on `textures` itself, so it comes after the notes, which were made from
		// the list as read.
		select_textures(run, &textures);
		row.textures = &textures;
	}
	if (settings.check && !studio) {
		// The skins and the shape of Quake's own layout.
		model_census census;
		// Without a known census only an alias model is counted; the notes of another format work
		// from a default one.
		if (known != nullptr && known->census_known)
			census = known->census;
		else if (header.known->alias &&
		    !check_census(run, file, member, header, place, read, unreadable, &census))
			return false;
		notes = notes_for(header, row.names, census);
		if (settings.one_engine)
			keep_notes_of(&notes, settings.only);
		row.notes = &notes;
	}
	run->sink.model(row, place);
	if (!without_textures.empty()) {
		tell_problem(run, file, member, without_textures);
		return false;
	}
	// Under `strict` the notes can make the result false even though the row went out.
	return !settings.strict || !strict_failure(notes);
}
