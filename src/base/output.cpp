/*
 * Ends a rewrite by closing the file, then renaming or removing it.
 */
#include "base/output.h"

#include "base/platform.h"

bool commit_output(output_file *out)
{
	bool done = !out->replaces || flush_to_disk(out->fd);
	// Closes first, so a failed flush cannot skip it.
	done = close_file(out->fd) && done;
	out->fd = -1;
	if (done && out->final_path[0] != '\0')
		done = rename_over(out->path, out->final_path);
	stop_protecting(!done);
	return done;
}

void discard_output(output_file *out)
{
	close_file(out->fd);
	out->fd = -1;
	stop_protecting(true);
}
