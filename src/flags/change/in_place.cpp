/*
 * Carries out the change of one model: plan_in_place settles everything that can be refused, the
 * planned words are then written, and the row is made from what the plan kept and shown once
 * interrupts are allowed again.
 */
#include "flags/change/in_place.h"

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "format/byte_order.h"

bool change_and_report_in_place(report_run *run, int fd, std::string_view file,
    const std::string_view *member, const mdl_header &header, const model_place &place,
    const set_change &change, const texture_home *home, const files_beside *beside,
    const field_refusal *refuse)
{
	texture_source source;
	if (home != nullptr)
		source = { home->name, file_reader(home->fd, home->place.offset),
			home->place.size };
	in_place_plan plan;
	if (!plan_in_place(run, file, member, header, place, file_reader(fd, place.offset), change,
		home != nullptr ? &source : nullptr, beside, refuse, &plan))
		return false;
	// Word offsets count from the start of the model or texture file: in a member at 4096, a word
	// at 152 is written at 4248.
	const int holder = plan.in_texture_file ? home->fd : fd;
	const long long holder_offset = plan.in_texture_file ? home->place.offset : place.offset;
	// Nothing in the section can wait on another program: the row is made
	// there, and shown after.
	const deferred_interrupts deferred = defer_interrupts();
	// Stays true when no value changes, so the model is still reported.
	bool written = true;
	for (const word_write &w : plan.writes) {
		unsigned char field[FLAGS_FIELD_SIZE];
		put_little_endian_32(field, w.value);
		written = write_all_at(holder, field, sizeof field, holder_offset + w.offset);
		if (!written)
			break;
	}
	// Kept at once, as later calls may replace the system's last error.
	const std::string why = written ? std::string() : system_message();
	bool good = written;
	if (written) {
		tell_change(run, change_event::HOLD);
		good = report_model(run, file, member, plan.header, place,
		    file_reader(fd, place.offset), nullptr, beside, &plan.known);
		// Told before allow_interrupts lets the waiting interrupt act.
		if (interrupt_waiting())
			tell_change(run, change_event::MADE_ENDING);
	}
	allow_interrupts(deferred);
	if (written)
		tell_change(run, change_event::MADE);
	else
		tell_system_problem(run, file, member, "cannot write: ", why);
	return good;
}
