// The page's changes: where the flags its rows are given are written, by
// the rules tevrin-flags writes by. A model file's and a PAK member's are
// four bytes in place (none where the member's field lies in the archive's
// header, directory or another member); a zip archive's members are made
// anew (their new data deflated by the page), and the archive assembled
// from slices of the old one and the pieces made anew.
#include "web/bridge.h"

#include <algorithm>
#include <emscripten.h>
#include <map>

#include "base/platform.h"
#include "base/read_at.h"
#include "flags/change/plan.h"
#include "flags/read/reads.h"
#include "format/byte_order.h"
#include "format/json.h"
#include "format/zip_data.h"
#include "web/reply.h"
#include "web/session.h"

namespace {

// The words of the change, of the rows of the file `fd`, by their
// members' names: each row's id, the word (-1 for the model's flags, N for
// its texture N's), and the value it is to have.
struct wanted_word {
	int id, texture;
	uint32_t flags;
};

std::map<std::string, std::vector<wanted_word>, std::less<>> wanted_rows(web_session *session,
    int fd)
{
	std::map<std::string, std::vector<wanted_word>, std::less<>> wanted;
	const std::vector<double> &words = session->change.wanted;
	for (std::size_t i = 0; i + 2 < words.size(); i += 3) {
		const int id = static_cast<int>(words[i]);
		if (id < 0 || static_cast<std::size_t>(id) >= session->rows.size() ||
		    session->rows[static_cast<std::size_t>(id)].fd != fd)
			continue;
		wanted[session->rows[static_cast<std::size_t>(id)].member].push_back(
		    { id, static_cast<int>(words[i + 1]), static_cast<uint32_t>(words[i + 2]) });
	}
	return wanted;
}

// Where the word `w` of row `row` lies in its model, or -1, with why in
// `why`, where the page does not write it: a texture in the model's
// texture file, or none of its own.
long long word_offset(const web_row &row, const wanted_word &w, const char **why)
{
	if (w.texture < 0)
		return row.header.known->flags_offset;
	if (row.from != textures_from::OWN) {
		*why =
		    "its textures are in its texture file: tevrin-flags --texture changes them there";
		return -1;
	}
	if (static_cast<std::size_t>(w.texture) >= row.textures.size()) {
		*why = "it has no such texture";
		return -1;
	}
	return row.textures[static_cast<std::size_t>(w.texture)].record + TEXTURE_FLAGS_OFFSET;
}

// {"id":N,"why":TEXT}
void append_refused(std::string *out, int id, std::string_view why)
{
	*out += out->empty() ? "{\"id\":" : ",{\"id\":";
	append_number(out, id);
	*out += ",\"why\":";
	append_json_string(out, why);
	*out += '}';
}

// A problem of the file `path`, or of its member `member`.
void append_file_problem(std::string *out, const std::string &path, const std::string_view *member,
    std::string what)
{
	*out += out->empty() ? "" : ",";
	append_problem(out, problem_of(path, member, std::move(what)));
}

// The writes of a model file's or a PAK's rows: {"kind":"writes",
// "writes":[{"id":N,"texture":T,"at":OFFSET,"bytes":[B,B,B,B],
// "was":[B,B,B,B]}, ...],"refused":[...],"problems":[...]}: T -1 for the
// model's flags; "was" the bytes there as they were read.
void plan_writes(web_session *session, int fd, const std::string &path, std::string *out)
{
	const auto wanted = wanted_rows(session, fd);
	std::string writes, refused, problems;
	const auto write = [&](const wanted_word &w, long long at) {
		unsigned char field[FLAGS_FIELD_SIZE], was[FLAGS_FIELD_SIZE];
		put_little_endian_32(field, w.flags);
		const web_row &row = session->rows[static_cast<std::size_t>(w.id)];
		put_little_endian_32(was,
		    w.texture < 0 ? row.header.flags :
				    row.textures[static_cast<std::size_t>(w.texture)].flags);
		writes += writes.empty() ? "{\"id\":" : ",{\"id\":";
		append_number(&writes, w.id);
		writes += ",\"texture\":";
		append_number(&writes, w.texture);
		writes += ",\"at\":";
		append_number(&writes, at);
		for (const auto &[key, bytes] :
		    { std::pair{ ",\"bytes\":[", field }, std::pair{ "],\"was\":[", was } })
			for (std::size_t i = 0; i < FLAGS_FIELD_SIZE; i++) {
				writes += i == 0 ? key : ",";
				append_number(&writes, bytes[i]);
			}
		writes += "]}";
	};
	const web_row *first = nullptr;
	for (const web_row &row : session->rows)
		if (row.fd == fd && first == nullptr)
			first = &row;
	const auto row_of_word = [&](const wanted_word &w) -> const web_row & {
		return session->rows[static_cast<std::size_t>(w.id)];
	};
	// A model whose layout its size belies is left alone, as tevrin-flags
	// leaves it.
	const auto misplaced = [](const web_row &row) {
		return layout_refusal(row.header,
		    row.place.kind == place_kind::FILE ? file_size(row.fd) : row.place.size);
	};
	if (first != nullptr && first->place.kind == place_kind::FILE && !wanted.empty()) {
		for (const wanted_word &w : wanted.begin()->second) {
			const char *why = nullptr;
			const long long at = word_offset(row_of_word(w), w, &why);
			const std::string belied = misplaced(row_of_word(w));
			if (!belied.empty())
				append_refused(&refused, w.id, belied);
			else if (at < 0)
				append_refused(&refused, w.id, why);
			else
				write(w, at);
		}
	} else if (first != nullptr) {
		read_watch watch;
		const byte_reader read = watched_reader(fd, &watch);
		file_start start;
		const long long n = read(start.bytes, sizeof start.bytes, 0);
		start.size = n > 0 ? static_cast<std::size_t>(n) : 0;
		std::vector<member_write> plan;
		pak_layout layout;
		pak_ranges ranges;
		std::string error;
		const auto selected = [&](std::string_view name) {
			return wanted.find(name) != wanted.end();
		};
		if (n < 0 ||
		    !plan_pak_writes(read, file_size(fd), start, selected, &plan, &layout, &error,
			&ranges))
			append_file_problem(&problems, path, nullptr,
			    watch.failed ? watch.error : error);
		else
			for (const member_write &m : plan)
				for (const wanted_word &w : wanted.find(m.name)->second) {
					const char *why = nullptr;
					const long long at = word_offset(row_of_word(w), w, &why);
					const std::string belied = misplaced(row_of_word(w));
					if (at >= 0)
						why = pak_field_refusal(m.member, layout.offset,
						    layout.length, ranges, at);
					if (!belied.empty())
						append_refused(&refused, w.id, belied);
					else if (why != nullptr)
						append_refused(&refused, w.id, why);
					else
						write(w, m.member.offset + at);
				}
	}
	*out = "{\"kind\":\"writes\",\"writes\":[" + writes + "],\"refused\":[" + refused +
	    "],\"problems\":[" + problems + "]}";
}

// The plan of a zip archive's change, made as tevrin-flags makes it
// (plan_zip_members): each member is read whole, checked against its
// CRC-32 and size, and given its new flags. {"kind":"zip",
// "members":[{"k":0,"at":ADDRESS,"size":N,"deflate":true}, ...],
// "refused":[...],"problems":[...]}: each member's new data at ADDRESS,
// which the script deflates where `deflate` says and hands back with
// web_zip_member; the members at fault left out, with why.
void plan_zip(web_session *session, int fd, const std::string &path, std::string *out)
{
	file_change &change = session->change;
	change.plan = zip_plan{};
	change.data.clear();
	change.fd = fd;
	const auto wanted = wanted_rows(session, fd);
	std::string refused, problems, error;
	read_watch watch;
	const byte_reader read = watched_reader(fd, &watch);
	const auto refuse = [&](std::string_view name, const std::string &why) {
		const auto row = wanted.find(name);
		if (row != wanted.end())
			for (const wanted_word &w : row->second)
				append_refused(&refused, w.id, why);
	};
	const long long size = file_size(fd);
	const auto chosen = [&](std::string_view name) {
		return wanted.find(name) != wanted.end();
	};
	bool planned = plan_zip_rewrite(
	    read, size, [&](const zip_member &m) { return chosen(m.name); },
	    [&](const zip_member &m, const std::string &why) { refuse(m.name, why); }, &change.plan,
	    &error);
	inflation_owner stream = make_inflation();
	if (planned && !stream) {
		error = "out of memory";
		planned = false;
	}
	// Each member's words, where each lies in it; its new data, kept for
	// the script to deflate, by its number in the directory.
	zip_words rules;
	rules.words = [&](const zip_change &c, const mdl_header &,
			  const std::vector<studio_texture> &, std::vector<word_write> *writes,
			  std::string *why) {
		for (const wanted_word &w : wanted.find(c.name)->second) {
			const web_row &row = session->rows[static_cast<std::size_t>(w.id)];
			const char *why_not = nullptr;
			const long long at = word_offset(row, w, &why_not);
			if (at < 0) {
				*why = why_not;
				return false;
			}
			writes->push_back({ at, 0, w.flags });
		}
		return true;
	};
	std::map<uint64_t, std::vector<unsigned char>> data;
	std::vector<unsigned char> *kept = nullptr;
	new_data_sink made;
	made.start = [&](const zip_change &c, std::string *) {
		kept = &data[c.entry];
		kept->clear();
		return true;
	};
	made.take = [&](const unsigned char *bytes, std::size_t n, std::string *) {
		kept->insert(kept->end(), bytes, bytes + n);
		return true;
	};
	made.finish = [&](uint64_t *kept_size, std::string *) {
		*kept_size = kept->size();
		return true;
	};
	std::vector<zip_member_plan> members;
	if (planned &&
	    !plan_zip_members(
		read, watch, &change.plan, chosen, member_index{}, rules,
		[&](const zip_change &c, const std::string &why, bool) { refuse(c.name, why); },
		stream.get(), made, &members))
		planned = false;
	if (!planned)
		change.plan.changes.clear();
	for (const zip_change &c : change.plan.changes)
		change.data.push_back(std::move(data[c.entry]));
	// An archive of which a read failed is left as it is.
	if (watch.failed || !error.empty()) {
		change.plan.changes.clear();
		change.data.clear();
		refused.clear();
		append_file_problem(&problems, path, nullptr, watch.failed ? watch.error : error);
	}
	*out = "{\"kind\":\"zip\",\"members\":[";
	for (std::size_t k = 0; k < change.plan.changes.size(); k++) {
		*out += k == 0 ? "{\"k\":" : ",{\"k\":";
		append_number(out, static_cast<long long>(k));
		*out += ",\"at\":";
		append_number(out, address_of(change.data[k].data()));
		*out += ",\"size\":";
		append_number(out, static_cast<long long>(change.data[k].size()));
		*out += change.plan.changes[k].method == ZIP_DEFLATED ? ",\"deflate\":true}" :
									",\"deflate\":false}";
	}
	*out += "],\"refused\":[" + refused + "],\"problems\":[" + problems + "]}";
}

}  // namespace

extern "C" {

// Room for the words of a change, `count` triples of numbers (a row's id;
// -1 for its model's flags, N for its texture N's; the value it is to
// have), which the script writes before web_change_plan.
EMSCRIPTEN_KEEPALIVE double *web_change_room(web_session *session, int count)
{
	session->change.wanted.assign(3 * static_cast<std::size_t>(count), 0);
	return session->change.wanted.data();
}

// Plans the change of the file the script holds as `fd`, shown as `path`,
// for the rows in the room: what it writes, or, for a zip archive, the
// members it makes anew (plan_writes and plan_zip above).
EMSCRIPTEN_KEEPALIVE const char *web_change_plan(web_session *session, int fd, const char *path)
{
	bool zip = false;
	for (const web_row &row : session->rows)
		zip = zip || (row.fd == fd && row.place.kind == place_kind::ZIP_MEMBER);
	if (zip)
		plan_zip(session, fd, path, &session->reply);
	else
		plan_writes(session, fd, path, &session->reply);
	return session->reply.c_str();
}

// The word of row `id` (its flags, or those of its texture `texture`) as
// it was written, in place: what the row now holds.
EMSCRIPTEN_KEEPALIVE void web_written(web_session *session, int id, int texture, double flags)
{
	web_row &row = row_of(session, id);
	const uint32_t word = static_cast<uint32_t>(flags);
	if (texture < 0)
		row.header.flags = word;
	else
		row.textures.at(static_cast<std::size_t>(texture)).flags = word;
}

// Room for the new data of member `k` of the zip change, `size` bytes
// deflated by the script: where the script writes them.
EMSCRIPTEN_KEEPALIVE unsigned char *web_zip_member(web_session *session, int k, double size)
{
	std::vector<unsigned char> &data = session->change.data.at(static_cast<std::size_t>(k));
	data.resize(static_cast<std::size_t>(size));
	session->change.plan.changes.at(static_cast<std::size_t>(k)).new_compressed = data.size();
	return data.data();
}

// The pieces of the new archive, in order: {"bytes":ADDRESS,"pieces":
// [["archive",OFFSET,LENGTH] (of the archive as it is), ["made",START,
// LENGTH] (of the bytes made anew, at ADDRESS), ["member",ADDRESS,LENGTH]
// (a member's new data)], ...} or {"error":TEXT}.
EMSCRIPTEN_KEEPALIVE const char *web_zip_pieces(web_session *session)
{
	file_change &change = session->change;
	std::string pieces, error;
	const auto piece = [&](const char *kind, uint64_t a, uint64_t b) {
		pieces += pieces.empty() ? "[" : ",[";
		append_json_string(&pieces, kind);
		pieces += ',';
		append_number(&pieces, static_cast<long long>(a));
		pieces += ',';
		append_number(&pieces, static_cast<long long>(b));
		pieces += ']';
	};
	change.bytes.clear();
	zip_sink sink;
	sink.write = [&](const void *bytes, std::size_t size) {
		piece("made", change.bytes.size(), size);
		change.bytes.append(static_cast<const char *>(bytes), size);
		return true;
	};
	sink.copy = [&](uint64_t offset, uint64_t length) {
		if (length > 0)
			piece("archive", offset, length);
		return true;
	};
	sink.member_data = [&](std::size_t k) {
		piece("member", static_cast<uint64_t>(address_of(change.data[k].data())),
		    change.data[k].size());
		return true;
	};
	std::string &out = session->reply;
	if (!write_zip_rewrite(change.plan, file_reader(change.fd), sink, &error)) {
		out = "{\"error\":";
		append_json_string(&out, error);
		out += '}';
		return out.c_str();
	}
	out = "{\"bytes\":";
	append_number(&out, address_of(change.bytes.data()));
	out += ",\"pieces\":[" + pieces + "]}";
	return out.c_str();
}

}  // extern "C"
