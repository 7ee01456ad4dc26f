// A Quake model (.MDL) starts with its header: the identifier "IDPO", the
// version, the scale and origin, and so on up to the 32-bit little-endian
// flags field at offset 76. Its low byte, the flag byte, selects the trail
// or rotation the game draws with the moving model. Nothing else of the file
// is looked at: the rest is copied as it stands.
#include "model_flag/model_flag.h"

#include <cerrno>

#include "base/files.h"
#include "base/output.h"
#include "base/platform.h"
#include "base/print.h"

static constexpr long long FLAG_OFFSET = 76;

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
		say("\nTevrin could NOT read \"%s\"\n", name);
		return STATUS_REFUSED;
	}
	if (n == 0) {
		say("\n   FILE: \"%s\" is too short to hold a Flag Value\n", name);
		return STATUS_REFUSED;
	}
	say("\n   FILE: \"%s\" is set with a Flag Value of: %d\n", name, flag);
	return STATUS_OK;
}

// How a copy ended.
enum copy_result { COPIED, READ_FAILED, WRITE_FAILED };

// Copies the input from where it stands to its end, block by block.
static copy_result copy_blocks(int input, int output)
{
	static unsigned char block[128 * 1024];
	long long n;

	while ((n = read_some(input, block, sizeof block)) > 0)
		if (!write_all(output, block, static_cast<std::size_t>(n)))
			return WRITE_FAILED;
	return n < 0 ? READ_FAILED : COPIED;
}

// Copies the input with `flag` in place of the flag byte. Only the header
// can hold it, so no position is counted past the header, however long the
// model: the header is read exactly, and the rest is moved in large blocks,
// by the kernel where it can.
static copy_result copy_with_flag(int input, int output, const char *output_name,
    int16_t flag)
{
	unsigned char header[FLAG_OFFSET + 1];
	long long n = read_exactly(input, header, sizeof header);
	if (n < 0)
		return READ_FAILED;
	if (n == sizeof header) {
		say("\n  Writing \"%s\" with Flag: %d\n", output_name, flag);
		header[FLAG_OFFSET] = static_cast<unsigned char>(flag);
	}
	if (!write_all(output, header, static_cast<std::size_t>(n)))
		return WRITE_FAILED;
	if (n < static_cast<long long>(sizeof header))
		return COPIED;
	kernel_copy(input, output);
	return copy_blocks(input, output);
}

exit_status rewrite_flag(int input, const char *input_name, const char *output_name,
    const char *output_path, int16_t flag)
{
	output_file output;
	if (!create_output(output_path, &output)) {
		say("\nTevrin could NOT open \"%s\"\n", output_name);
		return STATUS_REFUSED;
	}
	copy_result copied = copy_with_flag(input, output.fd, output_name, flag);
	if (copied == READ_FAILED) {
		discard_output(&output);
		say("\nTevrin could NOT read \"%s\"\n", input_name);
		return STATUS_REFUSED;
	}
	if (copied == WRITE_FAILED) {
		discard_output(&output);
		say("\nTevrin could NOT write \"%s\"\n", output_name);
		return STATUS_NOT_WRITTEN;
	}
	if (!commit_output(&output)) {
		say("\nTevrin could NOT write \"%s\"\n", output_name);
		return STATUS_NOT_WRITTEN;
	}
	return STATUS_OK;
}
