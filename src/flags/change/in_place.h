// Changing the flags field of a model where it lies, in a model file or a
// PAK member: one positioned write of its four bytes.
#pragma once

#include <string_view>

#include "flags/change/expression.h"
#include "flags/run/run.h"
#include "format/mdl_header.h"

// Changes the flags field of the model of `file` (and `member`) whose
// header is `header`, at `place` in the file open as `fd` for writing and
// locked, by `change`, and reports it with its new value. The four bytes
// lie in one sector: the write happens whole or not at all, and a value
// that stays is not written again. From the write until its row is made,
// an interrupt waits, so that a change made is told: the row is written
// after that, where an interrupt ends the program however long the output
// makes it wait, or, when an interrupt came meanwhile, written only if the
// output takes it at once, before the program ends. False after saying
// why it could not.
bool change_in_place(report_run *run, int fd, std::string_view file, const std::string_view *member,
    mdl_header header, const model_place &place, const flags_change &change);
