// The bytes of the files the tests make and read: little-endian fields,
// models, PAK archives and small zip archives, written and read here on
// their own, so that a test does not build its input with the code it
// tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// `value` as its four bytes, the lowest first.
inline std::string little_endian(uint32_t value)
{
	std::string bytes;
	for (int i = 0; i < 4; i++)
		bytes += static_cast<char>(value >> (8 * i));
	return bytes;
}

// A model-like file of `size` bytes whose byte i is i * 7 + 3 mod 256, with
// `flag` at offset 76 when it is long enough.
inline std::string fake_model(std::size_t size, unsigned char flag)
{
	std::string bytes(size, '\0');
	for (std::size_t i = 0; i < size; i++)
		bytes[i] = static_cast<char>(i * 7 + 3);
	if (size > 76)
		bytes[76] = static_cast<char>(flag);
	return bytes;
}

// `bytes` with `flag` at offset 76.
inline std::string with_flag(std::string bytes, unsigned char flag)
{
	bytes.at(76) = static_cast<char>(flag);
	return bytes;
}

// A model of `size` bytes with the identifier, version and flags given.
inline std::string model(const std::string &identifier, uint32_t version, uint32_t flags,
    std::size_t size = 200)
{
	std::string bytes = fake_model(size, 0);
	bytes.replace(0, 4, identifier);
	bytes.replace(4, 4, little_endian(version));
	if (size >= 80)
		bytes.replace(76, 4, little_endian(flags));
	return bytes;
}

// One skin of a model: a single image, or a group of images.
struct test_skin {
	std::vector<std::string> images;
	bool group = false;
};

// A model of the format given whose skins are `skins`, each image of
// `width` by `height` bytes, after a header of `header_size` bytes (88 for
// RAPO); nothing follows them. The skin count is the number of skins
// unless `skin_count` gives another.
inline std::string skinned_model(const std::string &identifier, uint32_t version, uint32_t flags,
    int32_t width, int32_t height, const std::vector<test_skin> &skins,
    std::size_t header_size = 84, int32_t skin_count = -1)
{
	std::string bytes = identifier + little_endian(version) + std::string(40, '\0') +
	    little_endian(static_cast<uint32_t>(
		skin_count >= 0 ? skin_count : static_cast<int32_t>(skins.size()))) +
	    little_endian(static_cast<uint32_t>(width)) +
	    little_endian(static_cast<uint32_t>(height)) + std::string(16, '\0') +
	    little_endian(flags) + little_endian(0);
	bytes.resize(header_size, '\0');
	for (const test_skin &skin : skins) {
		bytes += little_endian(skin.group ? 1 : 0);
		if (skin.group) {
			bytes += little_endian(static_cast<uint32_t>(skin.images.size()));
			for (std::size_t i = 0; i < skin.images.size(); i++)
				bytes += little_endian(0x3DCCCCCD);  // 0.1 s, a float32
		}
		for (const std::string &image : skin.images)
			bytes += image;
	}
	return bytes;
}

// `skinned` (as skinned_model makes it) with a sound shape after its skins:
// 3 vertices, one triangle, one frame that holds them.
inline std::string with_shape(std::string skinned)
{
	const bool rapo = skinned.compare(0, 4, "RAPO") == 0;
	skinned.replace(60, 12, little_endian(3) + little_endian(1) + little_endian(1));
	if (rapo)
		skinned.replace(84, 4, little_endian(3));
	for (int v = 0; v < 3; v++)
		skinned += little_endian(0) + little_endian(0) + little_endian(0);
	skinned += rapo ? little_endian(1) + std::string("\0\0\1\0\2\0\0\0\1\0\2\0", 12) :
			  little_endian(1) + little_endian(0) + little_endian(1) + little_endian(2);
	skinned += little_endian(0) + std::string("\x10\x10\x10\0\xF0\xF0\xF0\0", 8) +
	    std::string("frame", 5) + std::string(11, '\0') + std::string(12, '\x80');
	return skinned;
}

// A whole model, shape and all, of the counts and oddities given: each
// skin one image of `pixel`, each simple frame named "frame" with bounds
// that hold its vertices (all at the middle of the box, normal 0), the
// frames of one group after them; whatever field is set otherwise.
struct model_counts {
	const char *identifier = "IDPO";
	uint32_t version = 6, flags = 0;
	int32_t vertices = 3, triangles = 1, frames = 1, skins = 1;
	int32_t width = 8, height = 8, sync_type = 0;
	unsigned char pixel = 1;
	int32_t group = 0;  // frames in a group after the simple ones
	uint32_t interval = 0x3DCCCCCD;  // of each frame of the group: 0.1 s, a float32
	bool empty_group = false;  // a group of no frame after them
	int32_t skin_group = 0;  // images in a skin group after the single skins
	uint32_t skin_interval = 0x3DCCCCCD;  // of each image of the skin group
	uint32_t onseam = 0;  // of the first skin vertex
	int32_t corner = 0;  // the first triangle's first vertex
	unsigned char normal = 0;  // of the first vertex of each frame
	bool unterminated = false;  // the first frame's name fills its 16 bytes
	bool loose = false;  // the first frame's first vertex outside its bounds
	// The first frame's last vertex: the axis (0 to 2) given `last_value`
	// (its bounds are 0x10 to 0xF0 on each), or -1 for none.
	int last_axis = -1;
	unsigned char last_value = 0x80;
};

inline std::string shaped_model(const model_counts &m)
{
	const auto le = [](int32_t value) { return little_endian(static_cast<uint32_t>(value)); };
	const std::string scale = little_endian(0x3F800000);  // 1.0
	const bool rapo = std::string_view(m.identifier) == "RAPO";
	std::string bytes = m.identifier + little_endian(m.version) + scale + scale + scale +
	    std::string(12, '\0') + little_endian(0x41200000) + std::string(12, '\0') +
	    le(m.skins + (m.skin_group > 0 ? 1 : 0)) + le(m.width) + le(m.height) + le(m.vertices) +
	    le(m.triangles) + le(m.frames + (m.group > 0 ? 1 : 0) + (m.empty_group ? 1 : 0)) +
	    le(m.sync_type) + little_endian(m.flags) + little_endian(0x41200000);
	if (rapo)
		bytes += le(m.vertices);
	for (int32_t skin = 0; skin < m.skins; skin++)
		bytes += le(0) +
		    std::string(static_cast<std::size_t>(m.width) *
			    static_cast<std::size_t>(m.height),
			static_cast<char>(m.pixel));
	const std::size_t image = static_cast<std::size_t>(m.width) *
	    static_cast<std::size_t>(m.height);
	if (m.skin_group > 0) {
		bytes += le(1) + le(m.skin_group);
		for (int32_t i = 0; i < m.skin_group; i++)
			bytes += little_endian(m.skin_interval);
		for (int32_t i = 0; i < m.skin_group; i++)
			bytes += std::string(image, static_cast<char>(m.pixel));
	}
	for (int32_t v = 0; v < m.vertices; v++)
		bytes += little_endian(v == 0 ? m.onseam : 0) + le(0) + le(0);
	for (int32_t t = 0; t < m.triangles; t++) {
		const int32_t a = t == 0 ? m.corner : t % m.vertices;
		if (rapo)
			bytes += le(1) + std::string(1, static_cast<char>(a)) +
			    static_cast<char>(a >> 8) + std::string(10, '\0');
		else
			bytes += le(1) + le(a) + le((t + 1) % m.vertices) +
			    le((t + 2) % m.vertices);
	}
	const auto frame = [&](bool first) {
		std::string name = first && m.unterminated ?
		    std::string(16, 'f') :
		    std::string("frame") + std::string(11, '\0');
		std::string f = std::string("\x10\x10\x10\0\xF0\xF0\xF0\0", 8) + name;
		for (int32_t v = 0; v < m.vertices; v++) {
			std::string position(3, v == 0 && first && m.loose ? '\x01' : '\x80');
			if (first && v == m.vertices - 1 && m.last_axis >= 0)
				position[m.last_axis] = static_cast<char>(m.last_value);
			f += position + static_cast<char>(v == 0 ? m.normal : 0);
		}
		return f;
	};
	for (int32_t f = 0; f < m.frames; f++)
		bytes += le(0) + frame(f == 0);
	if (m.group > 0) {
		bytes += le(1) + le(m.group) + std::string("\x10\x10\x10\0\xF0\xF0\xF0\0", 8);
		for (int32_t i = 0; i < m.group; i++)
			bytes += little_endian(m.interval);
		for (int32_t i = 0; i < m.group; i++)
			bytes += frame(false);
	}
	if (m.empty_group)
		bytes += le(1) + le(0) + std::string("\x10\x10\x10\0\xF0\xF0\xF0\0", 8);
	return bytes;
}

// The 12 bytes that start a PAK archive: "PACK", then its directory's
// offset and length.
inline std::string pak_header(uint32_t offset, uint32_t length)
{
	return "PACK" + little_endian(offset) + little_endian(length);
}

// One 64-byte entry of a PAK directory: the name in 56 bytes (without its
// NUL when `nul` is false), then the member's offset and length.
inline std::string pak_entry(const std::string &name, uint32_t offset, uint32_t length,
    bool nul = true)
{
	std::string bytes = name;
	bytes.resize(56, nul ? '\0' : 'x');
	return bytes + little_endian(offset) + little_endian(length);
}

// A PAK archive of the members given: the header, the members, then the
// directory.
inline std::string pak(const std::vector<std::pair<std::string, std::string>> &members)
{
	std::string body, directory;
	for (const auto &[name, bytes] : members) {
		directory += pak_entry(name, static_cast<uint32_t>(12 + body.size()),
		    static_cast<uint32_t>(bytes.size()));
		body += bytes;
	}
	return pak_header(static_cast<uint32_t>(12 + body.size()),
		   static_cast<uint32_t>(directory.size())) +
	    body + directory;
}

// A zip of one stored member `data` named `name`: local header, data,
// central directory, end record; the fields given change what it says.
struct zip_parts {
	std::string name = "progs/a.mdl", data;
	uint16_t method = 0, flags = 0;
	uint32_t compressed = 0xFFFFFFFE, entries = 1;  // 0xFFFFFFFE: the data's size
	std::string comment;
};

// The parts of a zip of the one member `data`, as `change` leaves them.
template <typename Change> inline zip_parts parts(const std::string &data, Change change)
{
	zip_parts p;
	p.data = data;
	change(p);
	return p;
}
inline zip_parts parts(const std::string &data)
{
	return parts(data, [](zip_parts &) {});
}

inline std::string little_endian_16bit(uint16_t value)
{
	return std::string(1, static_cast<char>(value)) + static_cast<char>(value >> 8);
}

inline std::string zip_of(const zip_parts &p)
{
	const uint32_t size = p.compressed == 0xFFFFFFFE ? static_cast<uint32_t>(p.data.size()) :
							   p.compressed;
	const auto head = [&](uint32_t signature) {
		return little_endian(signature) + little_endian_16bit(20) +
		    (signature == 0x02014b50 ? little_endian_16bit(20) : "") +
		    little_endian_16bit(p.flags) + little_endian_16bit(p.method) +
		    little_endian(0) + little_endian(0) + little_endian(size) +
		    little_endian(static_cast<uint32_t>(p.data.size())) +
		    little_endian_16bit(static_cast<uint16_t>(p.name.size())) +
		    little_endian_16bit(0);
	};
	const std::string local = head(0x04034b50) + p.name + p.data;
	const std::string central = head(0x02014b50) + little_endian_16bit(0) +
	    little_endian_16bit(0) + little_endian_16bit(0) + little_endian(0) + little_endian(0) +
	    p.name;
	return local + central + little_endian(0x06054b50) + little_endian(0) +
	    little_endian_16bit(static_cast<uint16_t>(p.entries)) +
	    little_endian_16bit(static_cast<uint16_t>(p.entries)) +
	    little_endian(static_cast<uint32_t>(central.size())) +
	    little_endian(static_cast<uint32_t>(local.size())) +
	    little_endian_16bit(static_cast<uint16_t>(p.comment.size())) + p.comment;
}

// The flags field of the model whose bytes start at `offset` of `bytes`:
// the little-endian 32-bit integer at offset 76 of it.
inline uint32_t flags_at(const std::string &bytes, std::size_t offset)
{
	uint32_t flags = 0;
	for (int i = 3; i >= 0; i--)
		flags = flags << 8 |
		    static_cast<unsigned char>(bytes.at(offset + 76 + static_cast<std::size_t>(i)));
	return flags;
}

// The flags field of a model's bytes.
inline uint32_t flags_of(const std::string &bytes)
{
	return flags_at(bytes, 0);
}

// One texture of a made studio model: its name, flags and size, its pixels
// all of palette index `index`.
struct test_texture {
	std::string name;
	uint32_t flags;
	int32_t width = 4, height = 4;
	unsigned char index = 7;
};

// `bytes` with the little-endian 32-bit `value` at `offset`.
inline std::string with_word(std::string bytes, std::size_t offset, uint32_t value)
{
	bytes.replace(offset, 4, little_endian(value));
	return bytes;
}

// A Half-Life studio model ("IDST" version 10) laid out as its compiler
// writes one: the header of 244 bytes, the texture records of 80 bytes at
// 244, then each texture's pixels and palette, in order; the model flags
// `flags` at 136, its length at 72. A model whose textures are apart has
// none; its texture file (`texture_file`) has them, and no body part and
// no name. The bytes that no field names are a pattern, so that a change
// of them shows.
inline std::string studio_model(uint32_t flags, const std::vector<test_texture> &textures,
    bool texture_file = false)
{
	std::string header = fake_model(244, 0);
	header.replace(0, 4, "IDST");
	header = with_word(header, 4, 10);
	const std::string name = texture_file ? "" : "models/test.mdl";
	header.replace(8, 64, std::string(64, '\0'));
	header.replace(8, name.size(), name);
	std::string records, pixels;
	const std::size_t data = 244 + 80 * textures.size();
	for (const test_texture &t : textures) {
		std::string record(64, '\0');
		record.replace(0, t.name.size(), t.name);
		record += little_endian(t.flags) + little_endian(static_cast<uint32_t>(t.width)) +
		    little_endian(static_cast<uint32_t>(t.height)) +
		    little_endian(static_cast<uint32_t>(data + pixels.size()));
		records += record;
		pixels += std::string(static_cast<std::size_t>(t.width * t.height),
			      static_cast<char>(t.index)) +
		    std::string(768, '\x11');
	}
	header = with_word(header, 136, flags);
	header = with_word(header, 140, texture_file ? 0 : 3);  // bones
	header = with_word(header, 164, texture_file ? 0 : 1);  // sequences
	header = with_word(header, 180, static_cast<uint32_t>(textures.size()));
	header = with_word(header, 184, textures.empty() ? 0 : 244);
	header = with_word(header, 188, textures.empty() ? 0 : static_cast<uint32_t>(data));
	header = with_word(header, 204, texture_file ? 0 : 1);  // body parts
	const std::string bytes = header + records + pixels;
	return with_word(bytes, 72, static_cast<uint32_t>(bytes.size()));
}

// A studio model's sequence file ("IDSQ" version 10): a header of 76
// bytes, then animation data, of `size` bytes in all.
inline std::string sequence_file(std::size_t size = 300)
{
	std::string bytes = fake_model(size, 0);
	bytes.replace(0, 4, "IDSQ");
	bytes = with_word(bytes, 4, 10);
	return with_word(bytes, 72, static_cast<uint32_t>(size));
}

// A Quake 3 model ("IDP3" version 15) of a frame and a surface, laid out
// as Quake 3 reads one: the header of 108 bytes, the frame of 56 at 108,
// no tag, then the surface (its header of 108 bytes, a triangle, a shader,
// three texture coordinates and three vertices), ending where the header
// says; its flags `flags` at 72.
inline std::string md3_model(uint32_t flags)
{
	const auto le = [](int32_t value) { return little_endian(static_cast<uint32_t>(value)); };
	const std::string one = little_endian(0x3F800000), minus = little_endian(0xBF800000);
	std::string name(64, '\0');
	name.replace(0, 13, "models/rocket");
	const std::string frame = minus + minus + minus + one + one + one + std::string(12, '\0') +
	    one + "frame" + std::string(11, '\0');
	const std::string triangle = le(0) + le(1) + le(2);
	const std::string shader = "skin" + std::string(60, '\0') + le(0);
	const std::string st = std::string(8, '\0') + one + std::string(4, '\0') +
	    std::string(4, '\0') + one;
	const std::string vertices(24, '\x01');
	const int32_t at_triangles = 108, at_shaders = at_triangles + 12, at_st = at_shaders + 68,
		      at_vertices = at_st + 24, surface_end = at_vertices + 24;
	std::string surface_name(64, '\0');
	surface_name.replace(0, 7, "surface");
	const std::string surface = "IDP3" + surface_name + le(0) + le(1) + le(1) + le(3) + le(1) +
	    le(at_triangles) + le(at_shaders) + le(at_st) + le(at_vertices) + le(surface_end) +
	    triangle + shader + st + vertices;
	const int32_t frames_at = 108, surfaces_at = frames_at + 56,
		      end = surfaces_at + static_cast<int32_t>(surface.size());
	return "IDP3" + le(15) + name + little_endian(flags) + le(1) + le(0) + le(1) + le(0) +
	    le(frames_at) + le(surfaces_at) + le(surfaces_at) + le(end) + frame + surface;
}

// An Inter-Quake model ("INTERQUAKEMODEL" version `version`): its header of
// 124 bytes, whose size field is its length, and a block of text after it;
// its flags `flags` at 24.
inline std::string iqm_model(uint32_t flags, uint32_t version = 2)
{
	const std::string text = std::string("rocket") + std::string(2, '\0');
	std::string header = std::string("INTERQUAKEMODEL") + '\0' + little_endian(version) +
	    little_endian(static_cast<uint32_t>(124 + text.size())) + little_endian(flags) +
	    little_endian(static_cast<uint32_t>(text.size())) + little_endian(124) +
	    std::string(88, '\0');
	return header + text;
}

// Models of the formats of no flags field, each of a header as its format
// has it and `size` bytes in all: Quake II's MD2 ("IDP2" version 8),
// DarkPlaces' DPM, Zymotic's ZYM, Unreal's PSK; and a Doom 3 MD5mesh text.
inline std::string md2_model(std::size_t size = 200)
{
	return "IDP2" + little_endian(8) + fake_model(size, 0).substr(8);
}
inline std::string dpm_model(std::size_t size = 200)
{
	return std::string("DARKPLACESMODEL") + '\0' + std::string("\0\0\0\x02", 4) +
	    fake_model(size - 20, 0).substr(0, size - 20);
}
inline std::string zym_model(std::size_t size = 200)
{
	return "ZYMOTICMODEL" + std::string("\0\0\0\x01", 4) +
	    fake_model(size - 16, 0).substr(0, size - 16);
}
inline std::string psk_model(std::size_t size = 200)
{
	return "ACTRHEAD" + std::string(size - 8, '\0');
}
inline std::string md5mesh_text()
{
	return "MD5Version 10\ncommandline \"\"\n\nnumJoints 1\nnumMeshes 0\n\njoints {\n"
	       "\t\"origin\" -1 ( 0 0 0 ) ( 0 0 0 )\n}\n";
}

// A flags field as tevrin-flags shows it.
inline std::string hex(uint32_t flags)
{
	char text[16];
	snprintf(text, sizeof text, "0x%08x", flags);
	return text;
}

// The shipped models with the effects their flags select, named here.
inline const std::pair<std::string, std::string> SHIPPED[] = {
	{ "backpack.mdl", "rotate" },
	{ "bolt.mdl", "-" },
	{ "k_spike.mdl", "tracer2" },
	{ "missile.mdl", "rocket" },
	{ "player.mdl", "-" },
	{ "v_spike.mdl", "rotate,tracer3" },
};
