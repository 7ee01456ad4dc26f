#include "flags/change/in_place.h"

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/read/model.h"
#include "format/byte_order.h"

static bool write_before_ending(const char *text, std::size_t size)
{
	return write_within(1, text, size, LAST_ROWS_MILLISECONDS);
}

bool write_rows_before_ending(row_printer *printer)
{
	return write_rows(printer, write_before_ending);
}

bool change_and_report_in_place(report_run *run, row_printer *printer, int fd,
    std::string_view file, const std::string_view *member, mdl_header header,
    const model_place &place, const flags_change &change)
{
	const uint32_t flags = apply_change(change, header.flags);
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, flags);
	// Nothing in the section can wait on another program: the row is made
	// there, and written after.
	const deferred_interrupts deferred = defer_interrupts();
	const bool written = flags == header.flags ||
	    write_all_at(fd, field, sizeof field, place.offset + FLAG_OFFSET);
	const std::string why = written ? std::string() : system_message();
	bool good = written;
	if (written) {
		header.flags = flags;
		printer->holding = true;
		good = report_model(run, file, member, header, place,
		    file_reader(fd, place.offset));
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
