#include "flags/change/in_place.h"

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/plan.h"
#include "flags/read/model.h"
#include "flags/run/patterns.h"
#include "format/byte_order.h"
#include "format/inflate.h"

static bool write_before_ending(const char *text, std::size_t size)
{
	return write_within(1, text, size, LAST_ROWS_MILLISECONDS);
}

bool write_rows_before_ending(row_printer *printer)
{
	return write_rows(printer, write_before_ending);
}

// The textures of the studio model `header` at `place` in `fd`, or in
// `home` (or, where no change writes there, in the texture file `beside`
// opens): read from the file that holds them, every one; where they lie,
// in `holder` and `holder_offset`. False after telling the run
// why they cannot be read.
static bool textures_to_change(report_run *run, int fd, std::string_view file,
    const std::string_view *member, const mdl_header &header, const model_place &place,
    const texture_home *home, const files_beside *beside, textures_read *textures, int *holder,
    long long *holder_offset)
{
	*holder = home != nullptr ? home->fd : fd;
	*holder_offset = home != nullptr ? home->place.offset : place.offset;
	const files_beside at_home = [&](const std::string &, const file_use &use) {
		if (home == nullptr)
			return false;
		use(file_reader(home->fd, home->place.offset), home->place.size);
		return true;
	};
	texture_fault fault;
	if (!read_textures(file, member, header, place.size, file_reader(fd, place.offset),
		home != nullptr ? &at_home : beside, &textures->textures, &textures->file, &fault,
		run->settings.check)) {
		run->textures_excused = true;
		if (fault.failure == READ_FAILED)
			tell_system_problem(run, file, member, "", system_message());
		else
			tell_problem(run, file, member,
			    fault.failure == READ_CORRUPT ? CORRUPT_DEFLATED : fault.what);
		return false;
	}
	return true;
}

bool change_and_report_in_place(report_run *run, row_printer *printer, int fd,
    std::string_view file, const std::string_view *member, mdl_header header,
    const model_place &place, const set_change &change, const texture_home *home,
    const files_beside *beside, const field_refusal *refuse)
{
	// The textures are read before anything is written, for the change and
	// for the row, which is made from them.
	textures_read textures;
	int holder = fd;
	long long holder_offset = place.offset;
	const bool with_textures = header.known->studio &&
	    (change.textures || run->settings.textures || run->settings.check);
	if (with_textures &&
	    !textures_to_change(run, fd, file, member, header, place, home, beside, &textures,
		&holder, &holder_offset))
		return false;
	std::vector<studio_texture> selected = textures.textures;
	select_textures(run, &selected);
	std::vector<word_write> writes;
	std::string refusal;
	if (!plan_word_writes(change, header, selected, &writes, &refusal)) {
		run->textures_excused = run->textures_excused || change.textures;
		tell_problem(run, file, member, refusal);
		return false;
	}
	const bool in_home = change.textures && home != nullptr;
	for (const word_write &w : writes)
		if (const char *why = refuse != nullptr ? (*refuse)(in_home, w.offset) : nullptr) {
			tell_problem(run, file, member, why);
			return false;
		}
	// Nothing in the section can wait on another program: the row is made
	// there, and written after.
	const deferred_interrupts deferred = defer_interrupts();
	bool written = true;
	for (const word_write &w : writes) {
		unsigned char field[FLAGS_FIELD_SIZE];
		put_little_endian_32(field, w.value);
		written = write_all_at(change.textures ? holder : fd, field, sizeof field,
		    (change.textures ? holder_offset : place.offset) + w.offset);
		if (!written)
			break;
		if (!change.textures)
			header.flags = w.value;
		for (studio_texture &t : textures.textures)
			if (change.textures && t.record + TEXTURE_FLAGS_OFFSET == w.offset)
				t.flags = w.value;
	}
	const std::string why = written ? std::string() : system_message();
	bool good = written;
	if (written) {
		printer->holding = true;
		good = report_model(run, file, member, header, place, file_reader(fd, place.offset),
		    nullptr, beside, with_textures ? &textures : nullptr);
		printer->holding = false;
		if (interrupt_waiting())
			write_rows_before_ending(printer);
	}
	allow_interrupts(deferred);
	if (written)
		write_rows(printer);
	else
		tell_system_problem(run, file, member, "cannot write: ", why);
	return good;
}
