#include "flags/read/members.h"

#include "format/studio.h"

// The entry of the member `name` where it may be a texture file and is the
// first of its name, or nullptr.
static indexed_member *added(member_index *index, std::string_view name)
{
	if (!may_be_texture_file(name))
		return nullptr;
	// Of two members of one name, the first is kept.
	const auto made = index->emplace(std::string(name), indexed_member{});
	return made.second ? &made.first->second : nullptr;
}

void index_member(member_index *index, const pak_member &member)
{
	if (indexed_member *entry = added(index, member.name)) {
		entry->pak = member;
		entry->pak.name = index->find(member.name)->first;
	}
}

void index_member(member_index *index, const zip_member &member, uint64_t number)
{
	if (indexed_member *entry = added(index, member.name)) {
		entry->zip = member;
		entry->zip.name = index->find(member.name)->first;
		entry->entry = number;
	}
}

const indexed_member *indexed(const member_index &index, std::string_view name)
{
	const auto found = index.find(name);
	return found != index.end() ? &found->second : nullptr;
}

const indexed_member *texture_member(const member_index &index, std::string_view model,
    std::string *name)
{
	*name = find_texture_file(model,
	    [&](const std::string &candidate) { return indexed(index, candidate) != nullptr; });
	return name->empty() ? nullptr : indexed(index, *name);
}
