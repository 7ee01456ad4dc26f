/*
 * Overwrites the flags field alone in an open file, then reports the model with its new flags.
 * Interrupts are held back from before the write until after the report, so neither happens
 * without the other.
 */
#include "flags/sources/in_place.h"

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/sources/model.h"
#include "format/byte_order.h"

bool change_in_place(report_run *run, int fd, std::string_view file, const std::string_view *member,
    mdl_header header, const model_place &place, const flags_change &change)
{
	const uint32_t flags = apply_change(change, header.flags);
	unsigned char field[FLAGS_FIELD_SIZE];
	put_little_endian_32(field, flags);
	const deferred_interrupts deferred = defer_interrupts();
	// Unchanged flags skip the write yet count as written, so the model is still reported.
	const bool written = flags == header.flags ||
	    write_all_at(fd, field, sizeof field, place.offset + FLAG_OFFSET);
	bool good = written;
	if (!written) {
		complain(&run->printer, shown_name(file, member),
		    "cannot write: " + system_message());
	} else {
		header.flags = flags;
		good = report_model(run, file, member, header, place,
		    file_reader(fd, place.offset));
	}
	allow_interrupts(deferred);
	return good;
}
