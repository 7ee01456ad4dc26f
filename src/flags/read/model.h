// A model, wherever it lies (a model file, a member of a PAK or a zip
// archive): what its first bytes say of it, and its row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "flags/run/run.h"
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

// Reads the header of the model `member` of `file` (or of the file, when
// `member` is null) from its first bytes. False after saying why it is no
// model whose flags can be read.
bool check_model_header(report_run *run, std::string_view file, const std::string_view *member,
    const file_start &start, mdl_header *header);

// Reports a model whose header was read, of `file` (and `member`), found
// at `place`: its row, with its notes when --check asks for them, its
// skins read by `read` within its bytes. False when the notes make it a
// failure.
bool report_model(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read);
