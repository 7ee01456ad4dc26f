// A model member of a zip archive: its local header checked against the
// directory, and only the first bytes of its data that a report needs
// read, most often in the same read as the header: a stored member's by
// positioned reads, a deflated one's by inflating its stream as far as
// they go.
#pragma once

#include <string>
#include <vector>

#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "flags/run/run.h"
#include "format/inflate.h"
#include "format/zip.h"

// What the members of a zip share as they are reported one after another:
// a buffer for a local header and the first of its data, and a stream to
// inflate the data with, made when a member first needs it.
struct zip_reading {
	std::vector<unsigned char> local;
	inflation_owner stream{ nullptr, nullptr };
};

// Reports the model `member` of the zip `path`, of `size` bytes, which
// `read` reads and `watch` watches. False after telling the run what is
// wrong with it, or when its notes make it a failure, or when a read
// failed: that is the caller's to tell, as the archive's problem.
// With --textures, a studio model's texture file is found by `beside`.
bool report_zip_member(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, long long size, const zip_member &member, zip_reading *reading,
    const files_beside *beside = nullptr);

// A reader of the data of `member` of the zip of `size` bytes that `read`
// reads, inflated where it is deflated, with `reading`'s buffer and stream
// (which it uses while `reading` is not used for another member), and
// where they lie. False, with why in `error`, when its local header is at
// fault.
bool read_zip_model(const byte_reader &read, long long size, const zip_member &member,
    zip_reading *reading, byte_reader *model, model_place *place, std::string *error);
