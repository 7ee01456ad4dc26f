/*
 * Runs the skins' census and then the shape's, and sums up their faults for the caller.
 */
#include "format/census.h"

model_census census_of_model(const mdl_header &header, long long model_size,
    const byte_reader &read)
{
	model_census census;
	census.skins_fault = census_of_skins(header, model_size, read, &census.skins);
	// The shape starts where the skins end, so after a skins fault shape_fault stays NONE without
	// the shape being read.
	if (census.skins_fault == skins_problem::NONE)
		census.shape_fault = census_of_shape(header, model_size, read, census.skins.end,
		    &census.shape);
	return census;
}

bool census_read_failed(const model_census &census)
{
	return census.skins_fault == skins_problem::READ_FAILED ||
	    census.shape_fault == shape_problem::READ_FAILED;
}

bool census_corrupt(const model_census &census)
{
	return census.skins_fault == skins_problem::CORRUPT ||
	    census.shape_fault == shape_problem::CORRUPT;
}
