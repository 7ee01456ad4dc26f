// Changing the flags of a model where it lies, in a model file or a PAK
// member: its plan (change/plan.h) carried out, each word one positioned
// write of its four bytes, and the model reported as it then is.
#pragma once

#include <string>
#include <string_view>

#include "flags/change/expression.h"
#include "flags/change/plan.h"
#include "flags/read/model.h"
#include "flags/run/run.h"
#include "format/mdl_header.h"

// Where a studio model's textures lie when they are in its texture file:
// the file open as `fd` for writing and locked (the texture file, or the
// archive that holds it), their file's bytes at `place` in it, its name.
struct texture_home {
	int fd = -1;
	model_place place;
	std::string name;
};

// Changes the words `change` changes (plan_in_place) in the model of
// `file` (and `member`) whose header is `header`, at `place` in the file
// open as `fd` for writing and locked: its flags field, or the flags of
// its textures, which lie in it or in `home`. A value that stays is not
// written again. The model is then reported with its new values through
// the run (its texture file read through `beside`), its rows held until
// the change is made (change_event). From the first write until its row
// is made, an interrupt waits, so that a change made is told. False after
// telling the run why it could not.
//
// Where a word may not be written where it lies (in an archive whose
// members overlap), `refuse` says why, and nothing is written.
bool change_and_report_in_place(report_run *run, int fd, std::string_view file,
    const std::string_view *member, const mdl_header &header, const model_place &place,
    const set_change &change, const texture_home *home = nullptr,
    const files_beside *beside = nullptr, const field_refusal *refuse = nullptr);
