// Changing the flags field of a model where it lies, in a model file or a
// PAK member: one positioned write of its four bytes.
#pragma once

#include <string_view>

#include "flags/change/expression.h"
#include "flags/output/rows.h"
#include "flags/run/run.h"
#include "format/mdl_header.h"

// How long a program that is interrupted waits for its output to take the
// rows of the changes it made, before it ends.
inline constexpr int LAST_ROWS_MILLISECONDS = 50;

// Writes what `printer` holds within LAST_ROWS_MILLISECONDS: the rows of a
// program that is ending.
bool write_rows_before_ending(row_printer *printer);

// Changes the flags field of the model of `file` (and `member`) whose
// header is `header`, at `place` in the file open as `fd` for writing and
// locked, by `change`, and reports it with its new value through the run,
// whose rows `printer` writes. A value that stays is not written again.
// From the write until its row is made, an interrupt waits, so that a
// change made is told: the row is written after that, or, when an
// interrupt came meanwhile, only if the output takes it at once. False
// after telling the run why it could not.
bool change_and_report_in_place(report_run *run, row_printer *printer, int fd,
    std::string_view file, const std::string_view *member, mdl_header header,
    const model_place &place, const flags_change &change);
