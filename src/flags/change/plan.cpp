#include "flags/change/plan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "base/system_message.h"
#include "flags/facts/engines.h"
#include "flags/facts/studio_flags.h"
#include "flags/run/patterns.h"

namespace {

// Why `value` cannot replace `old_value` in a word of `word`: a bit of
// studio_unsafe_bits set that was not; empty where it can.
std::string unsafe_change(studio_word word, uint32_t old_value, uint32_t value)
{
	const uint32_t added = value & ~old_value & studio_unsafe_bits(word);
	if (added == 0)
		return "";
	const int bit = std::countr_zero(added);
	return "--set would set bit " + std::to_string(bit) + ": " + engine_title(engine::XASH3D) +
	    " then reads " + studio_bit_row(word, bit)->unsafe + "; it is left as it is";
}

}  // namespace

bool plan_word_writes(const set_change &change, const mdl_header &header,
    const std::vector<studio_texture> &textures, std::vector<word_write> *writes,
    std::string *refusal)
{
	writes->clear();
	refusal->clear();
	const bool studio = header.known->studio;
	if (change.textures && !studio) {
		*refusal =
		    "a Quake model has no textures' flags: --texture changes those of "
		    "Half-Life models";
		return false;
	}
	if (change.textures) {
		for (const studio_texture &t : textures) {
			const uint32_t value = apply_change(change.texture, t.flags);
			*refusal = unsafe_change(studio_word::TEXTURE, t.flags, value);
			if (!refusal->empty()) {
				*refusal = "texture " + t.name + ": " + *refusal;
				return false;
			}
			if (value != t.flags)
				writes->push_back(
				    { t.record + TEXTURE_FLAGS_OFFSET, t.flags, value });
		}
		return true;
	}
	const std::string &error = studio ? change.studio_error : change.quake_error;
	if (!error.empty()) {
		*refusal = "--set: " + error;
		return false;
	}
	const uint32_t value = apply_change(studio ? change.studio : change.quake, header.flags);
	if (studio)
		*refusal = unsafe_change(studio_word::MODEL, header.flags, value);
	if (!refusal->empty())
		return false;
	if (value != header.flags)
		writes->push_back({ header.known->flags_offset, header.flags, value });
	return true;
}

void apply_words(const std::vector<word_write> &writes, bool of_textures, mdl_header *header,
    std::vector<studio_texture> *textures)
{
	for (const word_write &w : writes) {
		if (!of_textures && w.offset == header->known->flags_offset)
			header->flags = w.value;
		if (of_textures && textures != nullptr)
			for (studio_texture &t : *textures)
				if (t.record + TEXTURE_FLAGS_OFFSET == w.offset)
					t.flags = w.value;
	}
}

bool plan_pak_writes(const byte_reader &read, long long size, const file_start &start,
    const std::function<bool(std::string_view name)> &wanted, std::vector<member_write> *writes,
    pak_layout *layout, std::string *error, pak_ranges *kept,
    const std::function<void(const pak_member &)> *each)
{
	pak_ranges own;
	pak_ranges &ranges = kept != nullptr ? *kept : own;
	ranges = pak_ranges{};
	writes->clear();
	// Every member's range, for the checks; the selected members, once the
	// whole directory is read.
	const auto range = [&](const pak_member &member) {
		add_pak_range(&ranges, member);
		if (each != nullptr)
			(*each)(member);
	};
	const auto select = [&](const pak_member &member) {
		if (wanted(member.name))
			writes->push_back({ std::string(member.name), member, nullptr });
		return true;
	};
	if (size < 0) {
		*error = system_message();
		return false;
	}
	if (!for_each_pak_member(read, size, start.bytes, start.size, range, select, layout, error))
		return false;
	sort_pak_ranges(&ranges);
	for (member_write &w : *writes) {
		w.member.name = w.name;
		w.refusal = pak_field_refusal(w.member, layout->offset, layout->length, ranges);
	}
	return true;
}

bool plan_in_place(report_run *run, std::string_view file, const std::string_view *member,
    const mdl_header &header, const model_place &place, const byte_reader &read,
    const set_change &change, const texture_source *home, const files_beside *beside,
    const field_refusal *refuse, in_place_plan *plan)
{
	const run_settings &settings = run->settings;
	*plan = in_place_plan{};
	plan->header = header;
	model_read &known = plan->known;
	if (const std::string why = layout_refusal(header, place.size); !why.empty()) {
		tell_problem(run, file, member, why);
		return false;
	}
	// The textures are read before anything is written, for the change and
	// for the row, which is made from them; from its texture file where a
	// change of them writes there.
	const files_beside at_home = [&](const std::string &name, const file_use &use) {
		if (home == nullptr || name != home->name)
			return false;
		use(home->read, home->size);
		return true;
	};
	if (header.known->studio && (change.textures || settings.textures || settings.check)) {
		texture_fault fault;
		if (!read_textures(file, member, header, place.size, read,
			home != nullptr ? &at_home : beside, &known.textures, &known.texture_file,
			&fault, settings.check)) {
			run->textures_excused = true;
			if (fault.failure == READ_FAILED)
				tell_system_problem(run, file, member, "", system_message());
			else
				tell_problem(run, file, member,
				    fault.failure == READ_CORRUPT ? CORRUPT_DEFLATED : fault.what);
			return false;
		}
		known.textures_known = true;
	}
	std::vector<studio_texture> selected = known.textures;
	select_textures(run, &selected);
	std::string refusal;
	if (!plan_word_writes(change, header, selected, &plan->writes, &refusal)) {
		run->textures_excused = run->textures_excused || change.textures;
		tell_problem(run, file, member, refusal);
		return false;
	}
	plan->in_texture_file = change.textures && home != nullptr;
	for (const word_write &w : plan->writes)
		if (const char *why = refuse != nullptr ?
			(*refuse)(plan->in_texture_file, w.offset) :
			nullptr) {
			tell_problem(run, file, member, why);
			return false;
		}
	// A Quake model's skins and shape are counted before the change, whose
	// row then reads nothing after the write.
	if (settings.check && header.known->alias) {
		if (!check_census(run, file, member, header, place, read, nullptr, &known.census))
			return false;
		known.census_known = true;
	}
	apply_words(plan->writes, change.textures, &plan->header, &known.textures);
	return true;
}

namespace {

// The first bytes of the member `c` that `read` reads, into `start`: false,
// with why, where they cannot be read.
bool member_start(const byte_reader &read, const zip_change &c, inflation *stream,
    std::vector<unsigned char> *piece, file_start *start, std::string *why)
{
	start->size = 0;
	return read_zip_data(
	    read, c, stream,
	    [&](unsigned char *bytes, std::size_t size, uint64_t at) {
		    const std::size_t n = std::min<std::size_t>(size,
			FIRST_BYTES_MOST - start->size);
		    memcpy(start->bytes + at, bytes, n);
		    start->size += n;
		    return start->size < FIRST_BYTES_MOST;
	    },
	    piece, why);
}

// The textures of the studio model `model`, from the member `holder`
// that holds them (the model, or its texture file), read whole: false,
// with why (empty where a read of the archive failed).
bool member_textures(const byte_reader &read, const zip_change &holder, bool apart,
    inflation *stream, std::vector<unsigned char> *piece, std::vector<studio_texture> *textures,
    std::string *why)
{
	std::vector<unsigned char> data;
	if (!read_zip_data(
		read, holder, stream,
		[&](unsigned char *bytes, std::size_t size, uint64_t) {
			data.insert(data.end(), bytes, bytes + size);
			return true;
		},
		piece, why))
		return false;
	mdl_header header;
	const header_problem problem = read_mdl_header(data.data(), data.size(), &header);
	if (apart && problem != header_problem::TEXTURE_FILE) {
		*why = "its textures are in " + holder.name + ", which is not a texture file";
		return false;
	}
	long long failure;
	return read_texture_table(memory_reader(data), header.studio,
	    static_cast<long long>(data.size()), textures, why, &failure);
}

// Reads the data of `member`, which its writes change, and makes what it
// becomes, its new CRC-32 and the size it is kept in: false, with why
// (empty where a read of the archive failed), where its data cannot be
// read, is corrupt, or fails its CRC-32 (it is damaged already).
bool check_new_data(const byte_reader &read, const read_watch &watch, inflation *stream,
    std::vector<unsigned char> *piece, const new_data_sink &made, zip_member_plan *member,
    std::string *why)
{
	zip_change &c = member->change;
	uint32_t old_crc;
	bool taken = made.start(c, why);
	if (taken &&
	    !read_new_data(
		read, c, member->writes, stream,
		[&](const unsigned char *bytes, std::size_t size) {
			return made.take(bytes, size, why);
		},
		&old_crc, &c.new_crc, piece, why))
		taken = false;
	if (taken && !made.finish(&c.new_compressed, why))
		taken = false;
	if (watch.failed)
		why->clear();
	else if (taken && old_crc != c.crc)
		*why = "its data fails its CRC-32: it is damaged already, and is left as it is";
	return taken && old_crc == c.crc;
}

}  // namespace

bool plan_zip_members(const byte_reader &read, const read_watch &watch, zip_plan *plan,
    const std::function<bool(std::string_view name)> &chosen, const member_index &texture_files,
    const zip_words &rules, const zip_refusal &refused, inflation *stream,
    const new_data_sink &made, std::vector<zip_member_plan> *members)
{
	members->clear();
	std::vector<unsigned char> piece;
	// The members that may be texture files, by their numbers in the
	// directory, and the words their models' changes write in them.
	std::map<uint64_t, std::size_t> by_entry;
	for (std::size_t k = 0; k < plan->changes.size(); k++)
		by_entry.emplace(plan->changes[k].entry, k);
	std::map<std::size_t, std::vector<word_write>> texture_writes;
	const auto texture_file_of = [&](std::string_view model) -> const zip_change * {
		std::string name;
		const indexed_member *found = texture_member(texture_files, model, &name);
		const auto k = found != nullptr ? by_entry.find(found->entry) : by_entry.end();
		return k != by_entry.end() ? &plan->changes[k->second] : nullptr;
	};
	for (const zip_change &c : plan->changes) {
		if (!chosen(c.name))
			continue;  // a texture file alone, for its model
		zip_member_plan member = { c, {}, {} };
		file_start start;
		std::string why;
		if (!member_start(read, c, stream, &piece, &start, &why)) {
			if (watch.failed)
				return false;
			refused(c, why, false);
			continue;
		}
		const header_problem problem = read_mdl_header(start.bytes, start.size,
		    &member.header);
		if (is_passed_over(problem))
			continue;
		if (problem != header_problem::NONE) {
			refused(c, header_problem_text(problem, member.header, c.name), false);
			continue;
		}
		const std::string misplaced = layout_refusal(member.header,
		    static_cast<long long>(c.uncompressed));
		if (!misplaced.empty()) {
			refused(c, misplaced, false);
			continue;
		}
		// Textures apart are read, and changed, in their texture file.
		std::vector<studio_texture> textures;
		const bool with_textures = rules.textures && rules.textures(member.header);
		const bool apart = with_textures && member.header.studio.texture_count == 0;
		const zip_change *home = apart ? texture_file_of(c.name) : nullptr;
		if (apart && home == nullptr) {
			refused(c,
			    "its textures are in its texture file, " + texture_file_name(c.name) +
				", which is not there",
			    true);
			continue;
		}
		if (with_textures &&
		    !member_textures(read, home != nullptr ? *home : c, home != nullptr, stream,
			&piece, &textures, &why)) {
			if (watch.failed)
				return false;
			refused(c, why, true);
			continue;
		}
		if (!rules.words(c, member.header, textures, &member.writes, &why)) {
			refused(c, why, false);
			continue;
		}
		if (home != nullptr) {
			std::vector<word_write> &writes = texture_writes[by_entry[home->entry]];
			writes.insert(writes.end(), member.writes.begin(), member.writes.end());
			member.writes.clear();
			members->push_back(member);
			continue;
		}
		apply_words(member.writes, with_textures, &member.header, nullptr);
		if (!member.writes.empty() &&
		    !check_new_data(read, watch, stream, &piece, made, &member, &why)) {
			if (watch.failed)
				return false;
			refused(c, why, false);
			continue;
		}
		members->push_back(member);
	}
	// Each texture file that changes, checked as a model is, in the order of
	// the archive, as the models are.
	std::vector<zip_member_plan> texture_members;
	for (const auto &[k, writes] : texture_writes) {
		zip_member_plan member = { plan->changes[k], {}, writes, false };
		std::string why;
		if (!check_new_data(read, watch, stream, &piece, made, &member, &why)) {
			if (watch.failed)
				return false;
			refused(member.change, why, false);
			continue;
		}
		texture_members.push_back(member);
	}
	// Both in the order of the archive, as it is written; the plan keeps
	// the members that change, the others keep their bytes.
	std::vector<zip_member_plan> models = std::move(*members);
	members->clear();
	for (std::size_t m = 0, t = 0; m < models.size() || t < texture_members.size();) {
		const bool model_first = t == texture_members.size() ||
		    (m < models.size() && models[m].change.entry < texture_members[t].change.entry);
		members->push_back(std::move(model_first ? models[m++] : texture_members[t++]));
	}
	plan->changes.clear();
	for (const zip_member_plan &member : *members)
		if (!member.writes.empty())
			plan->changes.push_back(member.change);
	return true;
}
