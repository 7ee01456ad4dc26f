// A model, wherever it lies (a model file, a member of a PAK or a zip
// archive): what its first bytes say of it, and its row.
#pragma once

#include <cstddef>
#include <string_view>

#include "flags/run/run.h"
#include "format/mdl_header.h"
#include "format/reader.h"

// The first bytes of a file or a member, which say what it is: a model's
// header, or the start of an archive.
struct file_start {
	unsigned char bytes[MDL_HEADER_MOST];
	std::size_t size;
};

// Reads the header of the model `member` of `file` (or of the file, when
// `member` is null) from its first bytes. False after telling the run why
// it is no model whose flags can be read.
bool check_model_header(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header);

// Reports a model whose header was read, of `file` (and `member`), found
// at `place`: its row, with its notes when --check asks for them, its
// skins read by `read` within its bytes, goes to the run. False when the
// notes make it a failure, or when its skins could not be read, and it has
// no row: after telling the run that their deflated data is corrupt, or
// that a read failed, in the system's words, as a problem of `file`; or,
// where `unreadable` is given, setting it for the caller, who watches the
// reads of an archive, to tell.
bool report_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read,
    bool *unreadable = nullptr);
