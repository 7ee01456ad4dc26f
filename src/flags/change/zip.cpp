#include "flags/change/zip.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/in_place.h"
#include "flags/change/plan.h"
#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"
#include "format/byte_order.h"
#include "format/crc32.h"
#include "format/deflate.h"
#include "format/inflate.h"
#include "format/studio.h"
#include "format/zip_data.h"
#include "format/zip_rewrite.h"
#include "replace/replace.h"

namespace {

// What stays of the archive is copied this much at a time where the
// kernel cannot copy it.
constexpr std::size_t COPY_BLOCK = 1024 * 1024;

// A member selected that can be written, as its check found it: where it
// lies, its model's header with the flags it is to have, and whether they
// change.
struct checked_member {
	zip_change change;
	mdl_header header;
	std::vector<word_write> writes;  // none where no value changes
	bool row = true;  // false for a texture file, which changes with its model
};

// The zlib level a changed member is deflated again with: 9 where its
// flags say it was deflated at the most, 6 (zlib's own) otherwise.
int level_of(const zip_change &c)
{
	return (c.flags & ZIP_LEVEL_BITS) == ZIP_MAXIMUM ? 9 : 6;
}

// The new data of `c`, with `writes`, given to `out` as it is stored or
// deflated; its CRC-32 and compressed size into `crc` and `compressed`,
// and the CRC-32 of the data as it was into `old_crc`.
bool new_data(const byte_reader &read, const zip_change &c, const std::vector<word_write> &writes,
    inflation *stream, const std::function<bool(const void *bytes, std::size_t size)> &out,
    uint32_t *old_crc, uint32_t *crc, uint64_t *compressed, std::vector<unsigned char> *piece,
    std::string *why)
{
	*old_crc = 0;
	*crc = 0;
	*compressed = 0;
	deflation_owner deflating(nullptr, nullptr);
	if (c.method == ZIP_DEFLATED) {
		deflating = make_deflation(level_of(c));
		if (!deflating) {
			*why = "out of memory";
			return false;
		}
	}
	const auto counted = [&](const void *bytes, std::size_t size) {
		*compressed += size;
		return out(bytes, size);
	};
	bool written = true;
	const bool got = read_zip_data(
	    read, c, stream,
	    [&](unsigned char *bytes, std::size_t size, uint64_t at) {
		    *old_crc = crc32_of(*old_crc, bytes, size);
		    for (const word_write &w : writes)
			    put_word(bytes, size, at, static_cast<uint64_t>(w.offset), w.value);
		    *crc = crc32_of(*crc, bytes, size);
		    written = deflating ?
			deflate_more(deflating.get(), bytes, size, false, counted) :
			counted(bytes, size);
		    return written;
	    },
	    piece, why);
	if (got && written && deflating)
		written = deflate_more(deflating.get(), nullptr, 0, true, counted);
	if (got && !written && why->empty())
		*why = "cannot deflate it";
	return got && written;
}

// Reads the header of the model of `c`, for the run's messages: false
// after telling the run why it is no model whose flags can be written, or
// when a read of `read` failed, which is its caller's to tell.
bool check_member_header(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, const zip_change &c, inflation *stream,
    std::vector<unsigned char> *piece, mdl_header *header, bool *companion)
{
	file_start start{};
	std::string why;
	const bool got = read_zip_data(
	    read, c, stream,
	    [&](unsigned char *bytes, std::size_t size, uint64_t at) {
		    const std::size_t n = std::min<std::size_t>(size,
			FIRST_BYTES_MOST - start.size);
		    memcpy(start.bytes + at, bytes, n);
		    start.size += n;
		    return start.size < FIRST_BYTES_MOST;
	    },
	    piece, &why);
	const std::string_view name = c.name;
	if (!got && !watch.failed)
		tell_problem(run, path, &name, why);
	return got && check_model_header(run, path, &name, start, header, companion);
}

// The row of a member of the archive that `read` reads, as it is now: its
// header with its new flags, its skins (for --check) read from its data,
// which stays as it was but for the flags.
bool report_member(report_run *run, const std::string &path, const byte_reader &read,
    const checked_member &m, inflation *stream, bool *unreadable, const files_beside *beside)
{
	const zip_change &c = m.change;
	model_place place;
	place.kind = place_kind::ZIP_MEMBER;
	place.offset = static_cast<long long>(c.data_offset);
	place.size = static_cast<long long>(c.uncompressed);
	place.deflated = c.method == ZIP_DEFLATED;
	place.stored = static_cast<long long>(c.compressed);
	if (place.deflated)
		start_member(stream, read, place.offset, c.compressed, nullptr, 0);
	const byte_reader model = [&](void *buffer, std::size_t length, long long offset) {
		if (offset >= place.size)
			return 0LL;
		length = static_cast<std::size_t>(
		    std::min<long long>(static_cast<long long>(length), place.size - offset));
		const long long n = place.deflated ? read_inflated(stream, buffer, length, offset) :
						     read(buffer, length, place.offset + offset);
		// The bytes as the member has them now.
		for (const word_write &w : m.writes)
			if (n > 0)
				put_word(static_cast<unsigned char *>(buffer),
				    static_cast<std::size_t>(n), static_cast<uint64_t>(offset),
				    static_cast<uint64_t>(w.offset), w.value);
		return n;
	};
	const std::string_view name = c.name;
	return report_model(run, path, &name, m.header, place, model, unreadable, beside);
}

// The data of the member `c`, read whole (inflated where it is deflated).
// False, with why, where it cannot be (or when a read of `read` failed,
// which is its caller's to tell).
bool member_data(const byte_reader &read, const zip_change &c, inflation *stream,
    std::vector<unsigned char> *piece, std::vector<unsigned char> *data, std::string *why)
{
	data->clear();
	return read_zip_data(
	    read, c, stream,
	    [&](unsigned char *bytes, std::size_t size, uint64_t) {
		    data->insert(data->end(), bytes, bytes + size);
		    return true;
	    },
	    piece, why);
}

// A reader of `data`.
byte_reader memory_reader(const std::vector<unsigned char> &data)
{
	return [&data](void *buffer, std::size_t length, long long offset) {
		if (offset >= static_cast<long long>(data.size()))
			return 0LL;
		length = std::min<std::size_t>(length,
		    data.size() - static_cast<std::size_t>(offset));
		memcpy(buffer, data.data() + offset, length);
		return static_cast<long long>(length);
	};
}

// The textures that a change of textures selects of the studio model of
// `c` (or of its texture file, `c` then), read from its data, whole.
// False after telling the run, of the model `name`, why they cannot be,
// or when a read of `read` failed, which is its caller's to tell.
bool member_textures(report_run *run, const std::string &path, std::string_view name,
    const byte_reader &read, const read_watch &watch, const zip_change &c, inflation *stream,
    std::vector<unsigned char> *piece, std::vector<studio_texture> *textures)
{
	std::vector<unsigned char> data;
	std::string why;
	if (!member_data(read, c, stream, piece, &data, &why)) {
		if (!watch.failed)
			tell_problem(run, path, &name, why);
		return false;
	}
	mdl_header header;
	const header_problem problem = read_mdl_header(data.data(), data.size(), &header);
	if (problem != header_problem::NONE && problem != header_problem::TEXTURE_FILE) {
		tell_problem(run, path, &name,
		    "its textures are in " + c.name + ", which is not a texture file");
		return false;
	}
	long long failure;
	if (!read_texture_table(memory_reader(data), header.studio,
		static_cast<long long>(data.size()), textures, &why, &failure)) {
		tell_problem(run, path, &name, why);
		return false;
	}
	select_textures(run, textures);
	return true;
}

// Reads the data of `member`, which its writes change, and makes what it
// becomes: its new CRC-32 and compressed size into its change. False after
// telling the run that its data cannot be read, is corrupt, or fails its
// CRC-32 (it is damaged already, and is left as it is), or when a read of
// `read` failed, which is its caller's to tell.
bool check_new_data(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, inflation *stream, std::vector<unsigned char> *piece,
    checked_member *member)
{
	const zip_change &c = member->change;
	const std::string_view name = c.name;
	std::string why;
	uint32_t old_crc;
	const auto discard = [](const void *, std::size_t) { return true; };
	if (!new_data(read, c, member->writes, stream, discard, &old_crc, &member->change.new_crc,
		&member->change.new_compressed, piece, &why)) {
		if (!watch.failed)
			tell_problem(run, path, &name, why);
		return false;
	}
	if (old_crc != c.crc) {
		tell_problem(run, path, &name,
		    "its data fails its CRC-32: it is damaged already, and is left as it is");
		return false;
	}
	return true;
}

// What is said of an archive that cannot be replaced whole.
std::string refusal_text(replace_refusal refusal)
{
	switch (refusal) {
	case replace_refusal::NOT_A_FILE:
		return "is not a regular file";
	case replace_refusal::SHARED:
		return "has more than one hard link, and a zip archive is replaced whole, which "
		       "would part its names: it is left as it is";
	case replace_refusal::FOLDER_REFUSES:
		return "its folder takes no new file, and a zip archive is replaced whole: it is "
		       "left as it is";
	case replace_refusal::SYSTEM:
		break;
	}
	return "cannot be replaced: " + system_message();
}

// Writes the new archive of `plan` into the file `out` from the archive
// open as `in`, which `read` reads, each member that changes with its flags
// in `flags`. False, with why.
bool write_archive(int in, const byte_reader &read, int out, const zip_plan &plan,
    const std::vector<std::vector<word_write>> &writes, inflation *stream, std::string *why)
{
	uint64_t at = 0;  // of the new archive
	std::vector<unsigned char> block, piece;
	std::string failure;
	const auto write = [&](const void *bytes, std::size_t size) {
		if (!write_all_at(out, bytes, size, static_cast<long long>(at))) {
			failure = system_message();
			return false;
		}
		at += size;
		return true;
	};
	zip_sink sink;
	sink.write = write;
	sink.copy = [&](uint64_t offset, uint64_t length) {
		// The kernel copies where the bytes keep their place in a block;
		// after a member that changed size, reads and writes are faster.
		uint64_t done = (offset - at) % 4096 == 0 ?
		    static_cast<uint64_t>(kernel_copy_range(in, static_cast<long long>(offset), out,
			static_cast<long long>(at), static_cast<long long>(length))) :
		    0;
		at += done;
		block.resize(COPY_BLOCK);
		while (done < length) {
			const std::size_t n = static_cast<std::size_t>(
			    std::min<uint64_t>(COPY_BLOCK, length - done));
			const long long got = read(block.data(), n,
			    static_cast<long long>(offset + done));
			if (got != static_cast<long long>(n)) {
				failure = got < 0 ? system_message() : "the archive ended early";
				return false;
			}
			if (!write(block.data(), n))
				return false;
			done += n;
		}
		return true;
	};
	sink.member_data = [&](std::size_t k) {
		const zip_change &c = plan.changes[k];
		uint32_t old_crc, crc;
		uint64_t compressed;
		if (!new_data(read, c, writes[k], stream, write, &old_crc, &crc, &compressed,
			&piece, &failure))
			return false;
		if (crc != c.new_crc || compressed != c.new_compressed) {
			failure = "its member " + c.name + " changed while it was written";
			return false;
		}
		return true;
	};
	if (write_zip_rewrite(plan, read, sink, why))
		return true;
	if (why->empty())
		*why = failure;
	return false;
}

}  // namespace

bool change_and_report_zip(report_run *run, row_printer *printer, const std::string &path,
    int *archive, const set_change &change)
{
	const int fd = *archive;
	const long long size = file_size(fd);
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	zip_plan plan;
	std::string error;
	std::vector<bool> used(run->settings.members.size());
	bool all_good = true;
	// What is wrong with the members is told once the archive is known to
	// have been read: a read that failed makes the archive unreadable, and
	// is all that is said of it.
	std::vector<problem> refused;
	const bool with_texture_files = change.textures || run->settings.textures ||
	    run->settings.check;
	std::set<std::string, std::less<>> chosen;  // the members --member selects
	const bool planned = size >= 0 &&
	    plan_zip_rewrite(
		read, size,
		[&](const zip_member &member) {
			// Texture files too, for their models' textures.
			if (select_member(run, member.name, &used)) {
				chosen.emplace(member.name);
				return true;
			}
			return with_texture_files && may_be_texture_file(member.name);
		},
		[&](const zip_member &member, const std::string &why) {
			// (A texture file not chosen is no member of the change.)
			if (chosen.contains(member.name))
				refused.push_back(
				    { path, std::string(member.name), true, why, {} });
		},
		&plan, &error);
	const auto unreadable = [&] {
		tell_problem(run, path, nullptr, watch.error);
		excuse_patterns(run);
		return false;
	};
	if (watch.failed)
		return unreadable();
	for (const problem &p : refused)
		run->sink.problem(p);
	all_good = refused.empty();
	if (!planned) {
		if (size < 0)
			tell_system_problem(run, path, nullptr, "", system_message());
		else
			tell_problem(run, path, nullptr, error);
		return false;
	}
	all_good = check_archive_patterns(run, path, used) && all_good;

	// Each member read whole and checked before anything is written: its
	// header, then, where its flags change, its data against its CRC-32 and
	// size, and what it becomes.
	inflation_owner stream = make_inflation();
	if (!stream) {
		tell_problem(run, path, nullptr, "out of memory");
		return false;
	}
	std::vector<checked_member> members;
	std::vector<unsigned char> piece;
	// The texture files of the archive, by name, and the words their
	// models' changes write in them.
	const std::vector<zip_change> planned_changes = plan.changes;
	std::map<std::string, std::size_t, std::less<>> texture_files;
	std::map<std::size_t, std::vector<word_write>> texture_writes;
	for (std::size_t k = 0; k < planned_changes.size(); k++)
		if (may_be_texture_file(planned_changes[k].name))
			texture_files.emplace(planned_changes[k].name, k);
	const auto texture_file_of = [&](std::string_view model) -> const std::size_t * {
		for (const bool lower : { false, true }) {
			const auto found = texture_files.find(
			    texture_file_name(std::string(model), lower));
			if (found != texture_files.end())
				return &found->second;
		}
		return nullptr;
	};
	for (zip_change &c : plan.changes) {
		const std::string_view name = c.name;
		if (!chosen.contains(name))
			continue;  // a texture file alone, for its model
		checked_member member = { c, {}, {} };
		bool companion = false;
		if (!check_member_header(run, path, read, watch, c, stream.get(), &piece,
			&member.header, &companion)) {
			if (watch.failed)
				return unreadable();
			all_good = all_good && companion;
			continue;
		}
		std::vector<studio_texture> textures;
		std::string why;
		// Textures apart are read, and changed, in their texture file.
		const bool apart = change.textures && member.header.known->studio &&
		    member.header.studio.texture_count == 0;
		const std::size_t *home = apart ? texture_file_of(name) : nullptr;
		if (apart && home == nullptr) {
			run->textures_excused = true;
			tell_problem(run, path, &name,
			    "its textures are in its texture file, " +
				texture_file_name(c.name, false) + ", which is not there");
			all_good = false;
			continue;
		}
		if (change.textures && member.header.known->studio &&
		    !member_textures(run, path, name, read, watch,
			home != nullptr ? planned_changes[*home] : c, stream.get(), &piece,
			&textures)) {
			run->textures_excused = true;
			if (watch.failed)
				return unreadable();
			all_good = false;
			continue;
		}
		if (!plan_word_writes(change, member.header, textures, &member.writes, &why)) {
			run->textures_excused = run->textures_excused || change.textures;
			tell_problem(run, path, &name, why);
			all_good = false;
			continue;
		}
		if (home != nullptr) {
			std::vector<word_write> &writes = texture_writes[*home];
			writes.insert(writes.end(), member.writes.begin(), member.writes.end());
			member.writes.clear();
			members.push_back(member);
			continue;
		}
		if (!member.writes.empty() && !change.textures)
			member.header.flags = member.writes.front().value;
		if (!member.writes.empty() &&
		    !check_new_data(run, path, read, watch, stream.get(), &piece, &member)) {
			if (watch.failed)
				return unreadable();
			all_good = false;
			continue;
		}
		members.push_back(member);
	}
	// Each texture file that changes, checked as a model is.
	for (const auto &[k, writes] : texture_writes) {
		checked_member member = { planned_changes[k], {}, writes, false };
		if (!check_new_data(run, path, read, watch, stream.get(), &piece, &member)) {
			if (watch.failed)
				return unreadable();
			all_good = false;
			continue;
		}
		members.push_back(member);
	}
	// In the order of the archive, as it is written.
	std::stable_sort(members.begin(), members.end(),
	    [](const checked_member &a, const checked_member &b) {
		    return a.change.entry < b.change.entry;
	    });
	// The plan keeps the members that change; the others keep their bytes.
	plan.changes.clear();
	std::vector<std::vector<word_write>> new_words;
	for (const checked_member &member : members)
		if (!member.writes.empty()) {
			plan.changes.push_back(member.change);
			new_words.push_back(member.writes);
		}

	// Each member's row is made before the archive is replaced, its skins
	// read from the archive as it was (the data stay but for the flags),
	// and told once it is.
	printer->holding = true;
	bool skins_unreadable = false;
	inflation_owner texture_stream = make_inflation();
	std::vector<unsigned char> texture_data;
	// A model's texture file, as it is to be: its data as it was, with the
	// words its change writes.
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const auto found = texture_files.find(name);
		if (found == texture_files.end())
			return false;
		std::string why;
		if (!texture_stream ||
		    !member_data(read, planned_changes[found->second], texture_stream.get(), &piece,
			&texture_data, &why)) {
			use([&](void *, std::size_t,
				long long) { return watch.failed ? READ_FAILED : READ_CORRUPT; },
			    0);
			return true;
		}
		const auto writes = texture_writes.find(found->second);
		if (writes != texture_writes.end())
			for (const word_write &w : writes->second)
				put_word(texture_data.data(), texture_data.size(), 0,
				    static_cast<uint64_t>(w.offset), w.value);
		use(memory_reader(texture_data), static_cast<long long>(texture_data.size()));
		return true;
	};
	for (const checked_member &member : members)
		if (member.row)
			all_good = report_member(run, path, read, member, stream.get(),
				       &skins_unreadable, &beside) &&
			    all_good;
	printer->holding = false;
	if (watch.failed) {
		drop_rows(printer);
		return unreadable();
	}
	if (!plan.changes.empty()) {
		output_file out;
		replace_refusal refusal;
		if (!create_replacement(path.c_str(), &out, &refusal)) {
			drop_rows(printer);
			tell_problem(run, path, nullptr, refusal_text(refusal));
			return false;
		}
		if (!write_archive(fd, read, out.fd, plan, new_words, stream.get(), &error)) {
			discard_output(&out);
			drop_rows(printer);
			if (watch.failed)
				return unreadable();
			tell_problem(run, path, nullptr,
			    "cannot write its new archive: " + error + "; it is left as it was");
			return false;
		}
		// From the rename to the rows, interrupts wait.
		deferred_interrupts deferred{};
		if (!commit_output(&out, &deferred, archive)) {
			error = system_message();
			drop_rows(printer);
			allow_interrupts(deferred);
			tell_problem(run, path, nullptr,
			    "cannot replace it: " + error + "; it is left as it was");
			return false;
		}
		if (interrupt_waiting())
			write_rows_before_ending(printer);
		allow_interrupts(deferred);
	}
	write_rows(printer);
	return all_good;
}
