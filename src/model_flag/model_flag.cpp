// The flag byte, the low byte of the header's flags field at offset 76
// (format/mdl_header.h), selects the trail or rotation the game draws with
// the moving model. Nothing else of the file is looked at: the rest is
// copied as it stands.
#include "model_flag/model_flag.h"

#include <cerrno>

#include "base/files.h"
#include "base/print.h"
#include "base/system.h"
#include "format/mdl_header.h"
#include "format/names.h"
#include "replace/replace.h"

void say_could_not(const char *what, const char *name)
{
	say("\nTevrin could NOT %s \"%s\"\n", what, name);
}

bool names_device(const char *path)
{
	return device_names_reserved() && is_windows_device_name(path);
}

int open_model(const char *path)
{
	return names_device(path) ? -1 : open_input(path);
}

// Reads the flag byte: one positioned read of one byte, however large the
// model. A file that cannot seek, such as a pipe, is read forward to it.
// Gives 1 with the byte, 0 when the file ends before it, -1 on failure.
static long long read_flag_byte(int input, unsigned char *flag)
{
	long long n = read_at(input, flag, 1, FLAG_OFFSET);
	if (n >= 0 || errno != ESPIPE)
		return n;
	unsigned char header[FLAG_OFFSET + 1];
	n = read_exactly(input, header, sizeof header);
	if (n < static_cast<long long>(sizeof header))
		return n < 0 ? -1 : 0;
	*flag = header[FLAG_OFFSET];
	return 1;
}

exit_status report_flag(int input, const char *name)
{
	unsigned char flag;
	long long n = read_flag_byte(input, &flag);
	if (n < 0) {
		say_could_not("read", name);
		return STATUS_REFUSED;
	}
	if (n == 0) {
		say("\n   FILE: \"%s\" is too short to hold a Flag Value\n", name);
		return STATUS_REFUSED;
	}
	// A report that could not be written is no success.
	if (!say("\n   FILE: \"%s\" is set with a Flag Value of: %d\n", name, flag))
		return STATUS_REFUSED;
	return STATUS_OK;
}

// How a copy ended.
enum copy_result { COPIED, READ_FAILED, WRITE_FAILED };

// The copies done by reading and writing move blocks of this size.
static constexpr std::size_t BLOCK_SIZE = 128 * 1024;

// Copies the input from where it stands to its end, block by block.
static copy_result copy_blocks(int input, int output)
{
	unsigned char block[BLOCK_SIZE];
	long long n;

	while ((n = read_some(input, block, sizeof block)) > 0)
		if (!write_all(output, block, static_cast<std::size_t>(n)))
			return WRITE_FAILED;
	return n < 0 ? READ_FAILED : COPIED;
}

// Copies the input from `offset` to its end at the same offsets, block by
// block.
static copy_result copy_blocks_at(int input, int output, long long offset)
{
	unsigned char block[BLOCK_SIZE];
	long long n;

	while ((n = read_at(input, block, sizeof block, offset)) > 0) {
		if (!write_all_at(output, block, static_cast<std::size_t>(n), offset))
			return WRITE_FAILED;
		offset += n;
	}
	return n < 0 ? READ_FAILED : COPIED;
}

// Between two files on a disk: the whole model is copied from its first
// byte, inside the kernel as far as it can (where the file system shares
// blocks between files, it shares them all), and then the new flag byte
// is written in its place. The header, `size` bytes of it, has been read.
static copy_result copy_positioned(int input, int output, const unsigned char *header,
    long long size)
{
	copy_result copied = copy_blocks_at(input, output, kernel_copy_at(input, output, 0));
	if (copied == COPIED && size > FLAG_OFFSET &&
	    !write_all_at(output, header + FLAG_OFFSET, 1, FLAG_OFFSET))
		return WRITE_FAILED;
	return copied;
}

// From or to a pipe or a device: the header, `size` bytes of it, is
// written with its new flag byte, and the rest follows as it is read. No
// position is counted past the header, however long the model.
static copy_result copy_sequential(int input, int output, const unsigned char *header,
    long long size)
{
	if (!write_all(output, header, static_cast<std::size_t>(size)))
		return WRITE_FAILED;
	if (size <= FLAG_OFFSET)
		return COPIED;
	return copy_blocks(input, output);
}

exit_status rewrite_flag(int input, file_identity identity, const char *input_name,
    const char *output_name, const char *output_path, int16_t flag)
{
	// Where it cannot be told whether the output is the input under another
	// name, nothing is written.
	output_file output;
	if (identity == file_identity::UNKNOWN || names_device(output_path) ||
	    !create_output(output_path, &output)) {
		say_could_not("open", output_name);
		return STATUS_REFUSED;
	}

	// Only the header can hold the flag byte: it is read exactly, and the
	// writing line printed when it is there.
	const bool positioned = is_regular_file(input) && is_regular_file(output.fd);
	unsigned char header[FLAG_OFFSET + 1];
	const long long size = positioned ? read_at(input, header, sizeof header, 0) :
					    read_exactly(input, header, sizeof header);
	bool reported = true;
	if (size == sizeof header) {
		reported = say("\n  Writing \"%s\" with Flag: %d\n", output_name, flag);
		header[FLAG_OFFSET] = static_cast<unsigned char>(flag);
	}
	copy_result copied = READ_FAILED;
	if (size >= 0 && positioned)
		copied = copy_positioned(input, output.fd, header, size);
	else if (size >= 0)
		copied = copy_sequential(input, output.fd, header, size);

	if (copied != COPIED)
		discard_output(&output);
	if (copied == READ_FAILED) {
		say_could_not("read", input_name);
		return STATUS_REFUSED;
	}
	if (copied == WRITE_FAILED || !commit_output(&output)) {
		say_could_not("write", output_name);
		return STATUS_NOT_WRITTEN;
	}
	// The model is complete; its line was lost, so success is not claimed.
	return reported ? STATUS_OK : STATUS_REFUSED;
}
