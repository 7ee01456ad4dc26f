#include "flags/read/members.h"

#include "format/studio.h"

void index_member(member_index *index, const pak_member &member)
{
	if (!may_be_texture_file(member.name))
		return;
	// Of two members of one name, the first is kept.
	const auto added = index->emplace(std::string(member.name), indexed_member{});
	if (!added.second)
		return;
	added.first->second.pak = member;
	added.first->second.pak.name = added.first->first;
}

void index_member(member_index *index, const zip_member &member, uint64_t entry)
{
	if (!may_be_texture_file(member.name))
		return;
	const auto added = index->emplace(std::string(member.name), indexed_member{});
	if (!added.second)
		return;
	added.first->second.zip = member;
	added.first->second.zip.name = added.first->first;
	added.first->second.entry = entry;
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
