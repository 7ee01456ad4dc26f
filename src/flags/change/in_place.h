// Changing the flags field of a model where it lies, in a model file or a
// PAK member: one positioned write of its four bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "flags/change/expression.h"
#include "flags/output/rows.h"
#include "flags/read/model.h"
#include "flags/run/run.h"
#include "format/mdl_header.h"

// How long a program that is interrupted waits for its output to take the
// rows of the changes it made, before it ends.
inline constexpr int LAST_ROWS_MILLISECONDS = 50;

// Writes what `printer` holds within LAST_ROWS_MILLISECONDS: the rows of a
// program that is ending.
bool write_rows_before_ending(row_printer *printer);

// Where a studio model's textures lie when they are in its texture file:
// the file open as `fd` for writing and locked (the texture file, or the
// archive that holds it), their file's bytes at `place` in it, its name.
struct texture_home {
	int fd = -1;
	model_place place;
	std::string name;
};

// Changes the words `change` changes (plan_word_writes) in the model of
// `file` (and `member`) whose header is `header`, at `place` in the file
// open as `fd` for writing and locked: its flags field, or the flags of
// its textures, which lie in it or in `home`. Each is one positioned
// write of four bytes; a value that stays is not written again. The model
// is then reported with its new values through the run, whose rows
// `printer` writes (its texture file read through `beside`). From the
// first write until its row is made, an interrupt waits, so that a change
// made is told: the row is written after that, or, when an interrupt came
// meanwhile, only if the output takes it at once. False after telling the
// run why it could not.
//
// Where a word may not be written where it lies (in an archive whose
// members overlap), `refuse` says why, given whether it lies in `home` and
// where in its file or member; nothing is written then.
using field_refusal = std::function<const char *(bool in_home, long long field)>;
bool change_and_report_in_place(report_run *run, row_printer *printer, int fd,
    std::string_view file, const std::string_view *member, mdl_header header,
    const model_place &place, const set_change &change, const texture_home *home = nullptr,
    const files_beside *beside = nullptr, const field_refusal *refuse = nullptr);
