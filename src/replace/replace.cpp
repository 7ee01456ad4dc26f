// The output's life on every platform: the plan the platform makes for the
// output name, the temporary file beside its target, and the end, complete
// or removed. What differs between platforms is in replace_platform.h.
#include "replace/replace.h"

#include <cstring>

#include "replace/replace_platform.h"

// How many temporary names are tried before the folder counts as full of
// them: another rewrite beside this one takes one name at most.
static constexpr unsigned TEMPORARY_NAME_ATTEMPTS = 100;

bool temporary_name(const char *path, const char *separators, unsigned long long seed, char *name,
    std::size_t size)
{
	static const char LETTERS[] =
	    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	static constexpr std::size_t RANDOM_LETTERS = 6;

	// One step of splitmix64, so that seeds close together give names
	// unlike each other.
	seed += 0x9E3779B97F4A7C15ull;
	seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
	seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
	seed ^= seed >> 31;

	const std::size_t length = strlen(path);
	std::size_t folder_end = length;
	while (folder_end > 0 && strchr(separators, path[folder_end - 1]) == nullptr)
		folder_end--;
	// The folder, a dot, the last part, a dot, the letters, the end.
	if (length + 2 + RANDOM_LETTERS + 1 > size)
		return false;
	memcpy(name, path, folder_end);
	char *at = name + folder_end;
	*at++ = '.';
	memcpy(at, path + folder_end, length - folder_end);
	at += length - folder_end;
	*at++ = '.';
	for (std::size_t i = 0; i < RANDOM_LETTERS; i++, seed /= sizeof LETTERS - 1)
		*at++ = LETTERS[seed % (sizeof LETTERS - 1)];
	*at = '\0';
	return true;
}

// Creates a new file beside `target`, under a name no other file has, and
// protects it. REFUSED when no temporary name fits there.
static new_file open_beside(const char *target, bool replaces, output_file *out)
{
	const unsigned long long seed = name_seed();
	if (strlen(target) >= sizeof out->final_path)
		return new_file::REFUSED;
	for (unsigned attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; attempt++) {
		if (!temporary_name(target, PATH_SEPARATORS, seed + attempt, out->path,
			sizeof out->path))
			return new_file::REFUSED;
		// Interrupts wait from before the file is made until it is
		// protected: one that came between would leave it behind.
		const deferred_interrupts deferred = defer_interrupts();
		const new_file made = create_new_file(out->path, replaces, &out->fd);
		if (made == new_file::CREATED) {
			strcpy(out->final_path, target);
			protect(out, out->path);
		}
		allow_interrupts(deferred);
		if (made == new_file::EXISTS)
			continue;
		return made;
	}
	return new_file::FAILED;
}

// Makes `out` the replacement of the file `plan` leads to, with that
// file's attributes: false, and `out` discarded, where they cannot be kept.
static bool replaces_with_attributes(output_file *out, const output_plan &plan)
{
	out->replaces = true;
	if (keep_attributes(out->fd, plan))
		return true;
	discard_output(out);
	return false;
}

bool create_output(const char *name, output_file *out)
{
	const output_plan plan = plan_output(name);
	if (plan.way == output_plan::REFUSED)
		return false;
	if (plan.way == output_plan::IN_PLACE)
		return open_in_place(name, out);

	const new_file made = open_beside(plan.target, plan.way == output_plan::REPLACE, out);
	if (made == new_file::REFUSED)
		return open_in_place(name, out);
	if (made != new_file::CREATED)
		return false;
	return plan.way == output_plan::NEW || replaces_with_attributes(out, plan);
}

bool create_replacement(const char *name, output_file *out, replace_refusal *refusal)
{
	const output_plan plan = plan_output(name);
	if (plan.way != output_plan::REPLACE) {
		*refusal = plan.way == output_plan::IN_PLACE ?
		    (plan.shared ? replace_refusal::SHARED : replace_refusal::NOT_A_FILE) :
		    replace_refusal::SYSTEM;
		return false;
	}
	const new_file made = open_beside(plan.target, true, out);
	if (made != new_file::CREATED) {
		*refusal = made == new_file::REFUSED ? replace_refusal::FOLDER_REFUSES :
						       replace_refusal::SYSTEM;
		return false;
	}
	*refusal = replace_refusal::SYSTEM;
	return replaces_with_attributes(out, plan);
}

bool commit_output(output_file *out, deferred_interrupts *deferred, int *replaced)
{
	bool done = !out->replaces || flush_to_disk(out->fd);
	done = done && keep_when_closed(out);
	done = close_file(out->fd) && done;
	out->fd = -1;
	if (deferred != nullptr)
		*deferred = defer_interrupts();
	if (done && replaced != nullptr)
		release_before_rename(replaced);
	if (done && out->final_path[0] != '\0')
		done = rename_over(out->path, out->final_path);
	stop_protecting(out, !done);
	return done;
}

void discard_output(output_file *out)
{
	close_file(out->fd);
	out->fd = -1;
	stop_protecting(out, true);
}
