// What the files and the archives of a run share: reading a model's
// header, its notes, its row, and the members --member selects.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "flags/models.h"
#include "format/mdl_header.h"
#include "format/reader.h"

// The first bytes of a file or a member, which say what it is: a model's
// header, or the start of an archive.
struct file_start {
	unsigned char bytes[MDL_HEADER_SIZE];
	std::size_t size;
};

// The name a message gives a model: FILE, or ARCHIVE:MEMBER.
std::string shown_name(std::string_view file, const std::string_view *member);

// The header of the model `member` of `file` (or of the file, when
// `member` is null), from its first bytes. False after saying why it is no
// model whose flags can be read.
bool read_model(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header);

// Prints the row of a model whose header was read, of `file` (and
// `member`), found at `place`, with its notes when --check asks for them,
// its skins read by `read` within its bytes. False when the notes make it
// a failure.
bool print_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read);

// True when the archive member `name` is reported or changed: a model
// (".mdl") that one of the --member patterns matches, or any when there is
// none. The patterns that match are marked in `used` (one for each) and in
// the run.
bool selects(report_run *run, std::string_view name, std::vector<bool> *used);

// After an archive named on the command line: says of each pattern that
// selected no member of it that it did not. False when there was one.
bool check_archive_patterns(report_run *run, const std::string &path,
    const std::vector<bool> &used);
