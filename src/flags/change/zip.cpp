#include "flags/change/zip.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "base/files.h"
#include "base/system.h"
#include "base/system_message.h"
#include "flags/change/plan.h"
#include "flags/read/members.h"
#include "flags/read/model.h"
#include "flags/read/reads.h"
#include "flags/run/patterns.h"
#include "format/deflate.h"
#include "format/inflate.h"
#include "format/zip_data.h"
#include "format/zip_rewrite.h"
#include "replace/replace.h"

namespace {

// What stays of the archive is copied this much at a time where the
// kernel cannot copy it.
constexpr std::size_t COPY_BLOCK = 1024 * 1024;

// The zlib level a changed member is deflated again with: 9 where its
// flags say it was deflated at the most, 6 (zlib's own) otherwise.
int level_of(const zip_change &c)
{
	return (c.flags & ZIP_LEVEL_BITS) == ZIP_MAXIMUM ? 9 : 6;
}

// The new data of the member `c`, with `writes`, given to `out` as it is
// kept, stored or deflated at its level; its CRC-32 into `crc` and its
// size as it is kept into `kept`. False, with why (empty where `out`
// failed).
bool new_data(const byte_reader &read, const zip_change &c, const std::vector<word_write> &writes,
    inflation *stream, const std::function<bool(const void *bytes, std::size_t size)> &out,
    uint32_t *crc, uint64_t *kept, std::vector<unsigned char> *piece, std::string *why)
{
	*kept = 0;
	const auto counted = [&](const void *bytes, std::size_t size) {
		*kept += size;
		return out(bytes, size);
	};
	deflation_owner deflating(nullptr, nullptr);
	if (c.method == ZIP_DEFLATED && !(deflating = make_deflation(level_of(c)))) {
		*why = "out of memory";
		return false;
	}
	uint32_t old_crc;
	bool written = read_new_data(
	    read, c, writes, stream,
	    [&](const unsigned char *bytes, std::size_t size) {
		    return deflating ? deflate_more(deflating.get(), bytes, size, false, counted) :
				       counted(bytes, size);
	    },
	    &old_crc, crc, piece, why);
	if (written && deflating)
		written = deflate_more(deflating.get(), nullptr, 0, true, counted);
	return written;
}

// What becomes of a member's new data as its change is planned: deflated
// at its level, where it was deflated, to know the size it is kept in.
struct measured_data {
	deflation_owner deflating{ nullptr, nullptr };
	uint64_t kept = 0;
};

new_data_sink measuring(measured_data *m)
{
	const auto counted = [m](const void *, std::size_t size) {
		m->kept += size;
		return true;
	};
	new_data_sink sink;
	sink.start = [m](const zip_change &c, std::string *why) {
		m->kept = 0;
		m->deflating.reset();
		if (c.method == ZIP_DEFLATED && !(m->deflating = make_deflation(level_of(c)))) {
			*why = "out of memory";
			return false;
		}
		return true;
	};
	sink.take = [m, counted](const unsigned char *bytes, std::size_t size, std::string *why) {
		const bool taken = m->deflating ?
		    deflate_more(m->deflating.get(), bytes, size, false, counted) :
		    counted(bytes, size);
		if (!taken)
			*why = "cannot deflate it";
		return taken;
	};
	sink.finish = [m, counted](uint64_t *kept, std::string *why) {
		if (m->deflating && !deflate_more(m->deflating.get(), nullptr, 0, true, counted)) {
			*why = "cannot deflate it";
			return false;
		}
		*kept = m->kept;
		return true;
	};
	return sink;
}

// The row of a member of the archive that `read` reads, as it is now: its
// header with its new flags, its skins (for --check) read from its data,
// which stays as it was but for the flags.
bool report_member(report_run *run, const std::string &path, const byte_reader &read,
    const zip_member_plan &m, inflation *stream, bool *unreadable, const files_beside *beside)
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
		if (n > 0)
			put_words(static_cast<unsigned char *>(buffer), static_cast<std::size_t>(n),
			    static_cast<uint64_t>(offset), m.writes);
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
		uint32_t crc;
		uint64_t compressed;
		if (!new_data(read, c, writes[k], stream, write, &crc, &compressed, &piece,
			&failure)) {
			if (failure.empty())
				failure = "cannot deflate it";
			return false;
		}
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

// A zip change as it is planned: the rewrite, with the members that
// change; every member the change reads, and those that may be texture
// files as the directory listed them (by name in `texture_files`, by
// number in `candidates`).
struct planned_zip {
	zip_plan plan;
	std::vector<zip_member_plan> members;
	member_index texture_files;
	std::vector<zip_change> candidates;
	bool all_good = true;
};

// What became of a plan: made; refused whole (told); or not made, as a read
// of the archive failed.
enum class planning { MADE, REFUSED, UNREADABLE };

// Plans the change of the archive `path`, of `size` bytes, that `read`
// reads and `watch` watches: each member --member selects (and the texture
// files of the studio models among them) read whole and checked before
// anything is written, their header, then, where their flags change,
// their data against their CRC-32 and size, and what they become. What is
// wrong with a member is told, and the others are still planned; what is
// wrong with the directory is told once the archive is known to have been
// read, as a read that failed makes it unreadable, and is all that is said
// of it.
planning plan_zip_change(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, long long size, const set_change &change, inflation *stream,
    planned_zip *planned)
{
	std::string error;
	std::vector<bool> used(run->settings.members.size());
	std::vector<problem> refused;
	const bool with_texture_files = change.textures || run->settings.textures ||
	    run->settings.check;
	std::set<std::string, std::less<>> chosen;  // the members --member selects
	uint64_t entry = 0;
	const bool rewritable = size >= 0 &&
	    plan_zip_rewrite(
		read, size,
		[&](const zip_member &member) {
			// Texture files too, for their models' textures.
			if (with_texture_files)
				index_member(&planned->texture_files, member, entry);
			entry++;
			if (select_member(run, member.name, &used)) {
				chosen.emplace(member.name);
				return true;
			}
			return with_texture_files && may_be_texture_file(member.name);
		},
		[&](const zip_member &member, const std::string &why) {
			// (A texture file not chosen is no member of the change.)
			if (chosen.contains(member.name))
				refused.push_back(problem_of(path, &member.name, why));
		},
		&planned->plan, &error);
	if (watch.failed)
		return planning::UNREADABLE;
	for (const problem &p : refused)
		run->sink.problem(p);
	planned->all_good = refused.empty();
	if (!rewritable) {
		if (size < 0)
			tell_system_problem(run, path, nullptr, "", system_message());
		else
			tell_problem(run, path, nullptr, error);
		return planning::REFUSED;
	}
	planned->all_good = check_archive_patterns(run, path, used) && planned->all_good;
	if (stream == nullptr) {
		tell_problem(run, path, nullptr, "out of memory");
		return planning::REFUSED;
	}
	planned->candidates = planned->plan.changes;
	zip_words rules;
	rules.textures = [&](const mdl_header &header) {
		return change.textures && header.known->studio;
	};
	rules.words = [&](const zip_change &, const mdl_header &header,
			  const std::vector<studio_texture> &textures,
			  std::vector<word_write> *writes, std::string *why) {
		std::vector<studio_texture> selected = textures;
		select_textures(run, &selected);
		if (plan_word_writes(change, header, selected, writes, why))
			return true;
		run->textures_excused = run->textures_excused || change.textures;
		return false;
	};
	const zip_refusal refuse = [&](const zip_change &member, const std::string &why,
				       bool of_textures) {
		const std::string_view name = member.name;
		run->textures_excused = run->textures_excused || of_textures;
		tell_problem(run, path, &name, why);
		planned->all_good = false;
	};
	measured_data measured;
	return plan_zip_members(
		   read, watch, &planned->plan,
		   [&](std::string_view name) { return chosen.contains(name); },
		   planned->texture_files, rules, refuse, stream, measuring(&measured),
		   &planned->members) ?
	    planning::MADE :
	    planning::UNREADABLE;
}

// Tells the rows of the members of `planned` that have one, as they are
// to be, through the run (held until the change is made): their skins and
// textures read from the archive as it is (the data stay but for the
// words), with the words put in. False when any row failed.
bool report_planned(report_run *run, const std::string &path, const byte_reader &read,
    const read_watch &watch, const planned_zip &planned, inflation *stream)
{
	bool all_good = true, skins_unreadable = false;
	inflation_owner texture_stream = make_inflation();
	std::vector<unsigned char> texture_data, piece;
	std::map<uint64_t, const zip_change *> candidate_of;
	for (const zip_change &c : planned.candidates)
		candidate_of.emplace(c.entry, &c);
	std::map<uint64_t, const std::vector<word_write> *> texture_writes;
	for (const zip_member_plan &m : planned.members)
		if (!m.row)
			texture_writes.emplace(m.change.entry, &m.writes);
	// A model's texture file, as it is to be: its data as it was, with the
	// words its change writes.
	const files_beside beside = [&](const std::string &name, const file_use &use) {
		const indexed_member *found = indexed(planned.texture_files, name);
		const auto c = found != nullptr ? candidate_of.find(found->entry) :
						  candidate_of.end();
		if (c == candidate_of.end())
			return false;
		std::string why;
		if (!texture_stream ||
		    !member_data(read, *c->second, texture_stream.get(), &piece, &texture_data,
			&why)) {
			use([&](void *, std::size_t,
				long long) { return watch.failed ? READ_FAILED : READ_CORRUPT; },
			    0);
			return true;
		}
		const auto writes = texture_writes.find(c->first);
		if (writes != texture_writes.end())
			put_words(texture_data.data(), texture_data.size(), 0, *writes->second);
		use(memory_reader(texture_data), static_cast<long long>(texture_data.size()));
		return true;
	};
	for (const zip_member_plan &member : planned.members)
		if (member.row)
			all_good = report_member(run, path, read, member, stream, &skins_unreadable,
				       &beside) &&
			    all_good;
	return all_good;
}

// Writes the new archive of `plan` beside the archive `path`, open as
// `*archive` and read by `read`, and renames it over the archive (closing
// `*archive` first where the system must), telling the rows held once it
// is. False after telling the run why it could not, the archive left as
// it was.
bool replace_zip(report_run *run, const std::string &path, int *archive, const byte_reader &read,
    const read_watch &watch, const planned_zip &planned, inflation *stream)
{
	std::vector<std::vector<word_write>> new_words;
	for (const zip_member_plan &member : planned.members)
		if (!member.writes.empty())
			new_words.push_back(member.writes);
	output_file out;
	replace_refusal refusal;
	std::string error;
	if (!create_replacement(path.c_str(), &out, &refusal)) {
		tell_change(run, change_event::NOT_MADE);
		tell_problem(run, path, nullptr, refusal_text(refusal));
		return false;
	}
	if (!write_archive(*archive, read, out.fd, planned.plan, new_words, stream, &error)) {
		discard_output(&out);
		tell_change(run, change_event::NOT_MADE);
		if (!watch.failed)
			tell_problem(run, path, nullptr,
			    "cannot write its new archive: " + error + "; it is left as it was");
		return false;
	}
	// From the rename to the rows, interrupts wait.
	deferred_interrupts deferred{};
	if (!commit_output(&out, &deferred, archive)) {
		error = system_message();
		tell_change(run, change_event::NOT_MADE);
		allow_interrupts(deferred);
		tell_problem(run, path, nullptr,
		    "cannot replace it: " + error + "; it is left as it was");
		return false;
	}
	if (interrupt_waiting())
		tell_change(run, change_event::MADE_ENDING);
	allow_interrupts(deferred);
	return true;
}

}  // namespace

bool change_and_report_zip(report_run *run, const std::string &path, int *archive,
    const set_change &change)
{
	const long long size = file_size(*archive);
	read_watch watch;
	const byte_reader read = watched_reader(*archive, &watch);
	const auto unreadable = [&] {
		tell_problem(run, path, nullptr, watch.error);
		excuse_patterns(run);
		return false;
	};
	inflation_owner stream = make_inflation();
	planned_zip planned;
	const planning made = plan_zip_change(run, path, read, watch, size, change, stream.get(),
	    &planned);
	if (made != planning::MADE)
		return made == planning::UNREADABLE ? unreadable() : false;
	// Each member's row is made before the archive is replaced, and told
	// once it is.
	tell_change(run, change_event::HOLD);
	bool all_good = report_planned(run, path, read, watch, planned, stream.get()) &&
	    planned.all_good;
	if (watch.failed) {
		tell_change(run, change_event::NOT_MADE);
		return unreadable();
	}
	if (!planned.plan.changes.empty() &&
	    !replace_zip(run, path, archive, read, watch, planned, stream.get()))
		return watch.failed ? unreadable() : false;
	tell_change(run, change_event::MADE);
	return all_good;
}
