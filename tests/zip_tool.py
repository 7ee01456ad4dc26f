#!/usr/bin/env python3
"""Zip archives for the tests of tevrin-flags, made and read with Python's
own zipfile and struct, on their own: no code of the program's.

    zip_tool.py make KIND ARCHIVE NAME=FILE...   makes ARCHIVE of the files,
        each under NAME, in one of the ways KIND says (see KINDS)
    zip_tool.py many COUNT ARCHIVE FILE          COUNT members, all FILE,
        progs/mNNNNNN.mdl, zip64 where COUNT needs it
    zip_tool.py faulty FAULT ARCHIVE GOOD BAD     progs/good.mdl and then
        progs/bad.mdl, stored, the second with the fault FAULTS names
    zip_tool.py wrapped COUNT ARCHIVE FILE       as many, its end record
        counting COUNT modulo 65536 and no zip64 record
    zip_tool.py compare [--any-level] OLD NEW NAME...   says what differs
        between two archives beyond what changing the members NAME may
        change: prints "same" when nothing else does; a changed member
        deflated anew at zlib's level of its flags, or at any level. A NAME
        changes its four bytes at 76, or, as NAME@OFFSET, at OFFSET
"""
import struct
import sys
import zipfile
import zlib

KINDS = ("stored", "deflated", "deflated1", "deflated9", "zip64", "descriptor", "comment",
         "extra", "stub")


class Unseekable:
    """A file zipfile cannot seek in, so that it writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def write(self, b):
        return self.f.write(b)

    def tell(self):
        return self.f.tell()

    def flush(self):
        self.f.flush()

    def seek(self, *args):
        raise OSError("not seekable")


def make(kind, archive, members):
    method = zipfile.ZIP_STORED if kind == "stored" else zipfile.ZIP_DEFLATED
    level = {"deflated1": 1, "deflated9": 9}.get(kind)
    with open(archive, "wb") as raw:
        if kind == "stub":
            raw.write(b"MZ a self-extracting stub, its program before the archive\0" * 8)
        target = Unseekable(raw) if kind == "descriptor" else raw
        with zipfile.ZipFile(target, "w", method, compresslevel=level) as z:
            if kind == "comment":
                z.comment = b"the archive's comment"
            for name, path in members:
                with open(path, "rb") as f:
                    data = f.read()
                info = zipfile.ZipInfo(name, date_time=(2001, 2, 3, 4, 5, 6))
                info.compress_type = method
                info.external_attr = 0o644 << 16
                if level is not None:
                    info._compresslevel = level
                if kind == "comment":
                    info.comment = b"a comment of " + name.encode()
                if kind == "extra":
                    # An extended timestamp and a field of no known id.
                    info.extra = struct.pack("<HHBI", 0x5455, 5, 1, 1000000000) + \
                        struct.pack("<HH", 0xCAFE, 3) + b"abc"
                with z.open(info, "w", force_zip64=(kind == "zip64")) as out:
                    out.write(data)


def many(count, archive, path):
    with open(path, "rb") as f:
        data = f.read()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED, allowZip64=True) as z:
        for i in range(count):
            z.writestr(zipfile.ZipInfo(f"progs/m{i:06d}.mdl", date_time=(2001, 2, 3, 4, 5, 6)),
                       data)


FAULTS = ("method", "encrypted", "local", "crc", "size", "descriptor", "unordered", "overlap",
          "same")


def faulty(fault, archive, good, bad):
    """Two members, the second at fault, or the archive as a whole."""
    with open(good, "rb") as f:
        good_data = f.read()
    with open(bad, "rb") as f:
        bad_data = f.read()
    if fault == "size":
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("progs/good.mdl", good_data)
            z.writestr("progs/bad.mdl", bad_data)
    elif fault == "descriptor":
        with open(archive, "wb") as raw:
            with zipfile.ZipFile(Unseekable(raw), "w", zipfile.ZIP_STORED) as z:
                z.writestr("progs/good.mdl", good_data)
                z.writestr("progs/bad.mdl", bad_data)
    else:
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z:
            z.writestr("progs/good.mdl", good_data)
            z.writestr("progs/bad.mdl", bad_data)
    b = bytearray(open(archive, "rb").read())
    entries = entries_of(bytes(b))
    offset, size, count, end = end_of(bytes(b))
    second = offset + 46 + len(entries[0]["name"]) + len(entries[0]["comment"]) + \
        sum(4 + len(body) for _, body in entries[0]["extra"])
    local = entries[1]["values"]["offset"]
    if fault == "method":
        struct.pack_into("<H", b, second + 10, 12)
        struct.pack_into("<H", b, local + 8, 12)
    elif fault == "encrypted":
        struct.pack_into("<H", b, second + 8, 1)
        struct.pack_into("<H", b, local + 6, 1)
    elif fault == "local":
        b[local + 30] ^= 0x20  # a letter of its name in the other case
    elif fault == "crc":
        b[local + 30 + len(entries[1]["name"]) + 200] ^= 0xFF
    elif fault == "size":
        struct.pack_into("<I", b, second + 24, len(bad_data) + 1)
        struct.pack_into("<I", b, local + 22, len(bad_data) + 1)
    elif fault == "descriptor":
        n, m = struct.unpack_from("<HH", b, local + 26)
        at = local + 30 + n + m + entries[1]["values"]["compressed"]
        if struct.unpack_from("<I", b, at)[0] == 0x08074b50:
            at += 4
        b[at] ^= 0xFF  # its CRC-32
    elif fault == "unordered":
        # The two entries swapped: the directory no longer in offset order.
        first_size = second - offset
        swapped = b[second:offset + size] + b[offset:second]
        b[offset:offset + size] = swapped
        _ = first_size
    elif fault == "overlap":
        # The second member said to start inside the first one's data.
        struct.pack_into("<I", b, second + 42, 30 + len(entries[0]["name"]) + 10)
    elif fault == "same":
        # Both entries point at the first member's local header.
        struct.pack_into("<I", b, second + 42, 0)
    open(archive, "wb").write(b)


def wrapped(count, archive, path):
    many(count, archive, path)
    b = open(archive, "rb").read()
    offset, size, entries, end = end_of(b)
    record = struct.unpack_from("<Q", b, end - 20 + 8)[0]
    tail = b"PK\5\6" + struct.pack("<HHHHIIH", 0, 0, entries % 65536, entries % 65536, size,
                                     offset, 0)
    open(archive, "wb").write(b[:record] + tail)


# Reading the records on their own --------------------------------------------

def end_of(b):
    """The directory's offset, size and entries, the end record's offset."""
    at = b.rfind(b"PK\5\6")
    entries, size, offset = struct.unpack_from("<HII", b, at + 10)
    if entries == 0xFFFF or size == 0xFFFFFFFF or offset == 0xFFFFFFFF:
        locator = at - 20
        record = struct.unpack_from("<Q", b, locator + 8)[0]
        entries, size, offset = struct.unpack_from("<QQQ", b, record + 32)
    return offset, size, entries, at


def entries_of(b):
    """Each central entry: its fields, name, extra fields, comment, and
    where it puts its local header."""
    offset, size, count, _ = end_of(b)
    out, at = [], offset
    for _ in range(count):
        fields = list(struct.unpack_from("<IHHHHHHIIIHHHHHII", b, at))
        n, m, k = fields[10], fields[11], fields[12]
        name = b[at + 46:at + 46 + n]
        extra = b[at + 46 + n:at + 46 + n + m]
        comment = b[at + 46 + n + m:at + 46 + n + m + k]
        values = {"uncompressed": fields[9], "compressed": fields[8], "offset": fields[16]}
        kept = []
        e = 0
        while e + 4 <= len(extra):
            fid, flen = struct.unpack_from("<HH", extra, e)
            body = extra[e + 4:e + 4 + flen]
            if fid == 1:
                v = 0
                for key in ("uncompressed", "compressed", "offset"):
                    if values[key] == 0xFFFFFFFF and v + 8 <= len(body):
                        values[key] = struct.unpack_from("<Q", body, v)[0]
                        v += 8
            else:
                kept.append((fid, body))
            e += 4 + flen
        out.append({"fields": fields, "name": name, "extra": kept, "comment": comment,
                    "values": values, "crc": fields[7]})
        at += 46 + n + m + k
    return out


def span_of(b, entry):
    """The bytes of a member: its local header, data and data descriptor."""
    at = entry["values"]["offset"]
    n, m = struct.unpack_from("<HH", b, at + 26)
    end = at + 30 + n + m + entry["values"]["compressed"]
    flags = entry["fields"][3]
    if flags & 8:
        extra, e, wide = b[at + 30 + n:at + 30 + n + m], 0, False
        while e + 4 <= len(extra):
            fid, flen = struct.unpack_from("<HH", extra, e)
            wide = wide or fid == 1
            e += 4 + flen
        if struct.unpack_from("<I", b, end)[0] == 0x08074b50:
            end += 4
        end += 20 if wide else 12
    return b[at:end]


def readable(z, info):
    """True when zipfile reads the member `info` of `z` and finds it sound."""
    try:
        z.read(info)
        return True
    except (zipfile.BadZipFile, NotImplementedError, RuntimeError, OSError):
        return False


def compare(old_path, new_path, changed, any_level=False):
    with open(old_path, "rb") as f:
        old = f.read()
    with open(new_path, "rb") as f:
        new = f.read()
    said = []
    old_entries, new_entries = entries_of(old), entries_of(new)
    if len(old_entries) != len(new_entries):
        said.append("another number of entries")
    first_old = min(e["values"]["offset"] for e in old_entries)
    first_new = min(e["values"]["offset"] for e in new_entries)
    if old[:first_old] != new[:first_new]:
        said.append("the bytes before the first member differ")
    if old[end_of(old)[3] + 22:] != new[end_of(new)[3] + 22:]:
        said.append("the archive's comment differs")
    with zipfile.ZipFile(old_path) as zo, zipfile.ZipFile(new_path) as zn:
        # zipfile's own test of the new archive passes, but for a member that
        # was at fault before and is kept as it was.
        try:
            bad = zn.testzip()
        except (zipfile.BadZipFile, NotImplementedError, RuntimeError, OSError):
            bad = "?"
        if bad is not None and all(readable(zo, i) for i in zo.infolist()):
            said.append(f"testzip: {bad}")
        for o, n, oi, ni in zip(old_entries, new_entries, zo.infolist(), zn.infolist()):
            name = o["name"].decode("utf-8", "replace")
            of, nf = list(o["fields"]), list(n["fields"])
            # The offset moves; a change's CRC-32 and sizes change; a value
            # may move into a zip64 field; the extra field's length with it.
            for i in (7, 8, 9, 11, 16):
                of[i] = nf[i] = 0
            if of != nf:
                said.append(f"{name}: its entry's fields differ")
            for key in ("name", "extra", "comment"):
                if o[key] != n[key]:
                    said.append(f"{name}: its entry's {key} differs")
            if name not in changed:
                # Its bytes as they were: local header, data and descriptor.
                if span_of(old, o) != span_of(new, n):
                    said.append(f"{name}: its bytes changed")
                if o["crc"] != n["crc"] or o["values"] != {**n["values"], "offset": o["values"]["offset"]}:
                    said.append(f"{name}: its CRC-32 or sizes changed")
                continue
            before, after = zo.read(oi), zn.read(ni)
            at = changed[name]
            if before[:at] != after[:at] or before[at + 4:] != after[at + 4:]:
                said.append(f"{name}: more than its flags changed")
            if n["crc"] != zlib.crc32(after):
                said.append(f"{name}: its CRC-32 is not its data's")
            # Deflated again at 9 where its flags say "maximum", at 6 (zlib's
            # own) otherwise.
            if n["fields"][4] == 8 and not any_level:
                level = 9 if n["fields"][3] & 6 == 2 else 6
                z = zlib.compressobj(level, zlib.DEFLATED, -15)
                data = span_of(new, n)
                local_n, local_m = struct.unpack_from("<HH", data, 26)
                deflated = data[30 + local_n + local_m:][:n["values"]["compressed"]]
                if deflated != z.compress(after) + z.flush():
                    said.append(f"{name}: not deflated at level {level}")
    print("\n".join(said) if said else "same")


def main():
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], sys.argv[3], [m.split("=", 1) for m in sys.argv[4:]])
    elif command == "many":
        many(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif command == "faulty":
        faulty(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif command == "wrapped":
        wrapped(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif command == "compare":
        args = sys.argv[2:]
        any_level = args[0] == "--any-level"
        if any_level:
            args = args[1:]
        changed = dict((n.split("@")[0], int(n.split("@")[1]) if "@" in n else 76)
                       for n in args[2:])
        compare(args[0], args[1], changed, any_level)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
