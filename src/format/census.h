// What --check reads of a model, in one pass over its bytes after the
// header: its skins' census (format/skins.h), then its shape's
// (format/frames.h), each with the problem that stopped it.
#pragma once

#include "format/frames.h"
#include "format/mdl_header.h"
#include "format/reader.h"
#include "format/skins.h"

struct model_census {
	skins_problem skins_fault = skins_problem::NONE;
	skin_census skins;
	shape_problem shape_fault = shape_problem::NONE;
	shape_census shape;
};

// Counts the skins and the shape of the model whose `header` was read, of
// `model_size` bytes, which `read` reads at offsets from its start; the
// shape only where the skins could be read to their end.
model_census census_of_model(const mdl_header &header, long long model_size,
    const byte_reader &read);

// Whether a read failed (errno says why) or what was read could not be
// inflated, in either census.
bool census_read_failed(const model_census &census);
bool census_corrupt(const model_census &census);
