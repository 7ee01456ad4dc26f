// A Quake model (.MDL) starts with its header: the identifier "IDPO", the
// version, the scale and origin, and so on up to the 32-bit little-endian
// flags field at offset 76. Its low byte, the flag byte, selects the trail
// or rotation the game draws with the moving model. Nothing else of the file
// is looked at: the rest is copied as it stands.
#include "model_flag.h"

#include "../front/platform.h"
#include "../front/tevrin.h"

static int close_input()
{
	int result = fclose(input_file);
	input_file = nullptr;
	return result;
}

// Positions the input at the flag byte. A stream that cannot seek, such as a
// pipe, is read forward to it instead.
static void seek_flag_byte()
{
	if (fseek(input_file, FLAG_OFFSET, SEEK_SET) == 0)
		return;
	for (long i = 0; i < FLAG_OFFSET && getc(input_file) != EOF; i++)
		continue;
}

int report_flag(const char *name)
{
	// Unbuffered, the flag byte is one positioned read of one byte, however
	// large the model.
	setvbuf(input_file, nullptr, _IONBF, 0);
	seek_flag_byte();
	int flag = getc(input_file);
	if (flag == EOF) {
		if (ferror(input_file))
			say("\nTevrin could NOT read \"%s\"\n", name);
		else
			say("\n   FILE: \"%s\" is too short to hold a Flag Value\n", name);
		close_input();
		return 1;
	}
	say("\n   FILE: \"%s\" is set with a Flag Value of: %d\n", name, flag);
	return close_input() == 0 ? 0 : -1;
}

// Copies the input from where it stands to its end, block by block. Gives
// false when a read or a write fails; ferror tells which.
static bool copy_blocks()
{
	static unsigned char block[128 * 1024];
	size_t n;

	while ((n = fread(block, 1, sizeof block, input_file)) > 0)
		if (fwrite(block, 1, n, output_file) != n)
			return false;
	return !ferror(input_file);
}

int rewrite_flag(const char *input_name, const char *output_name, int16_t flag)
{
	// The streams do their own blocking: the header is read exactly, and the
	// rest is moved in large blocks, by the kernel where it can.
	setvbuf(input_file, nullptr, _IONBF, 0);
	setvbuf(output_file, nullptr, _IONBF, 0);

	// Only the header can hold the flag byte, so no position is counted
	// past it, however long the model.
	unsigned char header[FLAG_OFFSET + 1];
	size_t n = fread(header, 1, sizeof header, input_file);
	if (n == sizeof header) {
		say("\n  Writing \"%s\" with Flag: %d\n", output_name, flag);
		header[FLAG_OFFSET] = static_cast<unsigned char>(flag);
	}
	bool copied = !ferror(input_file) &&
	    fwrite(header, 1, n, output_file) == n;
	if (copied && n == sizeof header) {
		kernel_copy(input_file, output_file);
		copied = copy_blocks();
	}
	bool read_failed = ferror(input_file);
	close_input();
	bool written = fclose(output_file) == 0 && copied;
	output_file = nullptr;

	if (read_failed) {
		discard_output();
		say("\nTevrin could NOT read \"%s\"\n", input_name);
		return 1;
	}
	if (!written) {
		discard_output();
		say("\nTevrin could NOT write \"%s\"\n", output_name);
		return -1;
	}
	keep_output();
	return 0;
}
