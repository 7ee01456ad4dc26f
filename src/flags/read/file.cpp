/*
 * Decides from the bytes of an open file whether it is a PAK, a model or a zip, and hands it to
 * the matching reporter. The first bytes are read once and passed along; the PAK test comes first,
 * and a zip is looked for only when the start is no model. Failures are told to the run where they
 * are met, and false travels back to the caller.
 */
#include "flags/read/file.h"

#include <cerrno>
#include <new>

#include "base/platform.h"
#include "base/read_at.h"
#include "base/system_message.h"
#include "flags/read/pak.h"
#include "flags/read/zip.h"
#include "flags/run/patterns.h"
#include "format/pak.h"
#include "format/zip.h"

bool check_file_start(report_run *run, const std::string &path, int fd, file_start *start)
{
	const long long size = read_at(fd, start->bytes, sizeof start->bytes, 0);
	if (size < 0 && errno == ESPIPE) {
		// A pipe swapped in for a file since the folder was listed.
		tell_problem(run, path, nullptr, "is not a regular file");
		return false;
	}
	if (size < 0) {
		// It may have been an archive, whose members --member selects.
		tell_system_problem(run, path, nullptr, "", system_message());
		excuse_patterns(run);
		return false;
	}
	// A file shorter than the buffer is no failure: `size` says how many of the bytes are valid.
	start->size = static_cast<std::size_t>(size);
	return true;
}

bool check_place_of_file(report_run *run, const std::string &path, int fd, model_place *place,
    bool sized)
{
	*place = model_place{};
	// Without these settings the size is not asked for, and `place` keeps its defaults.
	if (!run->settings.check && !run->settings.textures && !sized)
		return true;
	place->size = file_size(fd);
	if (place->size < 0)
		tell_system_problem(run, path, nullptr, "", system_message());
	return place->size >= 0;
}

static bool report_open_file(report_run *run, const std::string &path, int fd, bool named)
{
	file_start start;
	if (!check_file_start(run, path, fd, &start))
		return false;
	if (looks_like_pak(start.bytes, start.size))
		return report_pak(run, path, fd, start, named);
	mdl_header header;
	if (read_mdl_header(start.bytes, start.size, &header) == header_problem::NOT_A_MODEL) {
		// A zip is told by its last bytes, whatever its first.
		bool zip;
		const bool reported = report_zip(run, path, fd, named, &zip);
		if (zip)
			return reported;
		if (starts_as_zip(start.bytes, start.size)) {
			tell_problem(run, path, nullptr,
			    "broken zip archive: it has no end of its directory");
			return false;
		}
	}
	// A file named outright passes nullptr below, so a texture or sequence file is told as a
	// problem and gives false; one found in a folder is skipped in silence and gives true.
	bool passed_over = false;
	if (!check_model_header(run, path, nullptr, start, &header, named ? nullptr : &passed_over))
		return passed_over;
	model_place place;
	return check_place_of_file(run, path, fd, &place) &&
	    report_model(run, path, nullptr, header, place, file_reader(fd), nullptr,
		&run->open_beside);
}

bool report_file(report_run *run, const std::string &path, int fd, bool named)
{
	try {
		return report_open_file(run, path, fd, named);
	} catch (const std::bad_alloc &) {
		tell_problem(run, path, nullptr, "out of memory");
		return false;
	}
}
