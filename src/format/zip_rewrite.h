// Rewriting a zip archive with some of its members changed, and every
// other byte of it as it was: the stub before its first member, the local
// headers, data and data descriptors of the members that stay, copied as
// ranges of the file; the central directory's entries with their names,
// extra fields, comments, attributes and times, only the offsets that move
// (and, of a member that changes, its CRC-32 and sizes) written anew; the
// end record with its comment. A member changes in place in the sequence:
// its local header with its new CRC-32 and sizes, its new data, its data
// descriptor. A value that outgrows its field moves into a zip64 field, and
// the archive gets zip64 end records where its counts or offsets need them,
// as zip readers expect.
//
// The plan reads the directory and the local headers of the members that
// change; what each becomes (its new data, CRC-32 and size) is its
// caller's, who inflates, checks and deflates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/reader.h"
#include "format/zip.h"

// A member that changes, as the plan found it.
struct zip_change {
	std::string name;
	uint16_t flags, method;
	uint32_t crc;
	uint64_t compressed, uncompressed;
	uint64_t entry;  // its number in the directory, from 0
	uint64_t local_offset;  // where its local header starts
	std::string local_header;  // the header's bytes: 30, its name and extra field
	uint64_t data_offset;  // where its data starts; it is `compressed` bytes long
	// Its data descriptor, where its flags say one follows the data: with
	// or without its signature, its sizes of 8 bytes (zip64) or of 4.
	bool descriptor = false, descriptor_signature = false, descriptor_zip64 = false;
	uint64_t span_end;  // where its bytes end, after the descriptor
	// What it becomes, set before the archive is written.
	uint32_t new_crc = 0;
	uint64_t new_compressed = 0;
};

struct zip_plan {
	long long size = 0;  // of the archive
	zip_directory directory;
	std::vector<zip_change> changes;  // in the order of their offsets
};

// Plans the rewrite of the zip archive of `size` bytes that `read` reads,
// for the members that `wanted` selects by their directory entries: checks
// the directory as a whole (its members listed in the order of their
// offsets, no two at one offset, no member's data running into the next
// member or the directory), and of each member selected its entry and its
// local header (a method other than stored and deflated, encryption, a
// local header or data descriptor that disagrees with the directory:
// given to `refused`, with why, and left out of the plan). Holds one block
// of the directory at a time. False, with why in `error`, when the archive
// itself is at fault.
bool plan_zip_rewrite(const byte_reader &read, long long size,
    const std::function<bool(const zip_member &member)> &wanted,
    const std::function<void(const zip_member &member, const std::string &why)> &refused,
    zip_plan *plan, std::string *error);

// Where the new archive goes: `write` takes bytes made anew, `copy` a
// range of the archive as it is, `member_data` the new data of the change
// numbered `k` of the plan (new_compressed bytes of it). Each gives false
// when it fails.
struct zip_sink {
	std::function<bool(const void *bytes, std::size_t size)> write;
	std::function<bool(uint64_t offset, uint64_t length)> copy;
	std::function<bool(std::size_t k)> member_data;
};

// Writes the archive of `plan` anew into `sink`, reading the directory
// again with `read`. False, with why in `error` (empty when a sink
// failed), when the directory is not what was planned or a value does not
// fit even a zip64 field.
bool write_zip_rewrite(const zip_plan &plan, const byte_reader &read, const zip_sink &sink,
    std::string *error);

// The values a directory entry or a local header is written with.
struct zip_values {
	uint32_t crc;
	uint64_t compressed, uncompressed, offset;
};

// Appends the central directory entry `entry` (`size` bytes, as
// zip_entry_size measured it) with the values `values`: each in its fixed
// field, or in the entry's zip64 field where it does not fit there or the
// entry kept it there already; every other byte as it was. False when the
// extra field would outgrow its 65535 bytes.
bool append_zip_entry(std::string *out, const unsigned char *entry, std::size_t size,
    const zip_values &values);

// Appends the local header `header` (30 bytes, its name and extra field)
// with the CRC-32 and sizes of `values`, each where the header writes it:
// a header that leaves them to a data descriptor (0) keeps them so. False
// as append_zip_entry.
bool append_zip_local_header(std::string *out, const std::string &header, const zip_values &values);
