#!/usr/bin/env python3
"""Measures tevrin side by side with what else does the same job, in one run.

Every comparison runs its commands round after round, each once a round in an
order drawn anew (bench/alternate.c), so that whatever else the machine does falls
on all of them alike, and is shown as a ratio of medians:

  floor      tevrin against minimal static C programs that do only the job
             (bench/minimal/), and an empty static program, on real models
  rewrite    tevrin IN OUT.MDL 8 against cp IN OUT.MDL and the one-liner
             cp IN OUT.MDL && printf '\\010' | dd of=OUT.MDL bs=1 seek=76 conv=notrunc
  replace    onto an existing model, which tevrin flushes to the disk before it
             renames the new one over it, against cp onto it and sync of that file
  check      tevrin BIG.MDL (1 GiB) against tevrin SMALL.MDL (1 KiB) and od
  memory     the peak resident size of a 1 GiB rewrite, against the minimal one
  reflink    as root, where a loop mount is allowed: a 1 GiB rewrite on XFS with
             reflink=1 against cp --reflink=always, in time and in new disk space
  walk       tevrin-flags on trees of 1k, 10k and 100k models (100 files a folder,
             three levels), trees of as many Half-Life models and MD3 models (of
             10k, or 1k with --quick), a flat folder of 100k and PAKs of 1k-100k members,
             against the minimal walker (bench/minimal/walk.c): to /dev/null,
             through a pipe, as --json, with the page cache dropped where the
             machine allows it, and in peak memory; --check against the report;
             a deflated PK3 of 1k models against the same PAK; the bytes
             --textures reads a Half-Life model, against its header and table
  slots      tevrin-flags --slots over a Quake folder of id1 with two PAKs and a mod of 10k loose
             models and a PK3 of 10k (1k with --quick), against -r over the same folders, and
             the peak memory of both
  pk3        tevrin-flags on deflated PK3s of 1k and 10k members against the minimal zip
             reader (bench/minimal/pk3.c, with zlib), and the bytes each reads a member
  zip rewrite  --set on one small model of a 1 GiB PK3, beside the same job done by hand,
             cp A.pk3 A.new && sync A.new && mv A.new A.pk3: with the model first (all
             after it moves by a few bytes: reads and writes) and last (the kernel copies
             the rest where it keeps its place in a block), and the peak memory
  page       where the page is built (build/web) and /usr/bin/python3 has
             Selenium: the time the page takes, in headless Chromium, from
             the PAKs of 1k and 10k members chosen to its table's first screen
             and to the whole table (bench/page.py), beside tevrin-flags' time
             for the same PAK; the longest frame while the table is scrolled
             through, and the memory the page then holds; for a PAK of 10k
             copies of real models (1 GB), every row's notes beside
             tevrin-flags --check on it, a sort and a filter, the rows made

Results and the chart go into build/bench/. Options:
  --quick        small files and few rounds (what CI runs); no timing is asserted,
                 but the reflink row checks its output and the space it took
  --update-docs  also write the tables and the chart into docs/
  --against DIR  instead, the rows of tevrin and tevrin-flags against the programs of
                 another build (DIR holds its tevrin and tevrin-flags), side by side in one
                 run: for a change that must not change their speed; --check on the real
                 models of tests/data and on the PAKs, and the peak memory of both
  --folder DIR   with --against, also --check -r on the folder DIR (a user's mod)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "web"))
from other_formats import md3_model  # noqa: E402
RESULTS = os.path.join(TOP, "build", "bench")
MIB = 1 << 20


def run(*command, **options):
    return subprocess.run(command, check=True, **options)


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def build(work):
    """The release build of tevrin, and the minimal programs and the timer."""
    run("cmake", "--preset", "release", cwd=TOP, stdout=subprocess.DEVNULL)
    run("cmake", "--build", "--preset", "release", cwd=TOP, stdout=subprocess.DEVNULL)
    tools = {"tevrin": os.path.join(TOP, "build", "release", "tevrin")}
    flags_path = os.path.join(TOP, "build", "release", "tevrin-flags")
    if os.path.exists(flags_path):
        tools["tevrin-flags"] = flags_path
    for name in ("check", "rewrite", "empty", "walk", "pk3"):
        tools[name] = os.path.join(work, "minimal-" + name)
        run("cc", "-O2", "-static", "-o", tools[name],
            os.path.join(TOP, "bench", "minimal", name + ".c"), *(["-lz"] if name == "pk3" else []))
    tools["alternate"] = os.path.join(work, "alternate")
    run("cc", "-O2", "-o", tools["alternate"], os.path.join(TOP, "bench", "alternate.c"))
    return tools


def alternate(tools, rounds, *commands):
    """Medians in microseconds of (name, prepare, command) triples, run side by side."""
    args = [tools["alternate"], str(rounds)]
    for name, prepare, command in commands:
        args += [name, prepare or "-", command]
    return {r["name"]: r["median"] for r in map(json.loads, output(*args).splitlines())}


def peak_kib(command):
    """The peak resident size of a run, from GNU time, the median of five."""
    sizes = []
    for _ in range(5):
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, check=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        sizes.append(int(result.stderr.split()[-1]))
    return sorted(sizes)[2]


def free_bytes(folder):
    os.sync()
    st = os.statvfs(folder)
    return st.f_bavail * st.f_frsize


def random_file(path, size):
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(os.urandom(min(left, 4 * MIB)))
            left -= min(left, 4 * MIB)


def expected_model(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if len(data) > 76:
        data[76] = 8
    return bytes(data)


def reflink_row(tools, quick):
    """A rewrite on a loop-mounted XFS image with reflink=1, against cp."""
    if os.geteuid() != 0:
        return {"skipped": "not run as root, so no loop mount"}
    if shutil.which("mkfs.xfs") is None:
        return {"skipped": "mkfs.xfs is not installed (Debian package xfsprogs)"}
    size = 64 * MIB if quick else 1024 * MIB
    image_folder = tempfile.mkdtemp(prefix="tevrin-bench-xfs-")
    image, mount = os.path.join(image_folder, "xfs.img"), os.path.join(image_folder, "mnt")
    os.mkdir(mount)
    try:
        with open(image, "wb") as f:
            f.truncate(3 * size + 512 * MIB)
        run("mkfs.xfs", "-q", "-m", "reflink=1", image)
        if subprocess.run(["mount", "-o", "loop", image, mount],
                          stderr=subprocess.DEVNULL).returncode != 0:
            return {"skipped": "this machine does not allow a loop mount"}
        try:
            model = os.path.join(mount, "big.bin")
            random_file(model, size)
            os.sync()
            row = {"bytes": size}
            for name, command in (("tevrin", [tools["tevrin"], "big.bin", "OUT.MDL", "8"]),
                                  ("cp", ["cp", "--reflink=always", "big.bin", "OUT.MDL"])):
                before = free_bytes(mount)
                run(*command, cwd=mount, stdout=subprocess.DEVNULL)
                row[name + " new KiB"] = (before - free_bytes(mount)) // 1024
                if name == "tevrin":
                    with open(os.path.join(mount, "OUT.MDL"), "rb") as f:
                        row["output correct"] = f.read() == expected_model(model)
                os.unlink(os.path.join(mount, "OUT.MDL"))
            rm = "/bin/rm -f " + os.path.join(mount, "OUT.MDL")
            times = alternate(tools, 3 if quick else 10,
                              ("tevrin", rm, f"sh -c cd {mount} && {tools['tevrin']} big.bin OUT.MDL 8"),
                              ("cp", rm, f"sh -c cd {mount} && cp --reflink=always big.bin OUT.MDL"))
            row.update({"tevrin us": times["tevrin"], "cp us": times["cp"]})
            return row
        finally:
            run("umount", mount)
    finally:
        shutil.rmtree(image_folder, ignore_errors=True)


def pak_archive(path, models, folder="progs/"):
    """A PAK archive holding `models` (name, bytes) under `folder`, written as it goes."""
    header_size, entries, at = 12, [], 12
    with open(path, "wb") as f:
        f.write(bytes(header_size))
        for name, data in models:
            entries.append(((folder + name).encode(), at, len(data)))
            f.write(data)
            at += len(data)
        directory = b"".join(name.ljust(56, b"\0") + offset.to_bytes(4, "little") +
                             length.to_bytes(4, "little") for name, offset, length in entries)
        f.write(directory)
        f.seek(0)
        f.write(b"PACK" + at.to_bytes(4, "little") + len(directory).to_bytes(4, "little"))


def measure(tools, quick):
    r = {"quick": quick}
    sizes = [1] if quick else [1, 64, 1024]
    for mib in sizes:
        random_file(f"gen{mib}.bin", mib * MIB)
    models = sorted(f for f in os.listdir(os.path.join(TOP, "tests", "data")) if f.endswith(".mdl"))
    for model in models:
        shutil.copy(os.path.join(TOP, "tests", "data", model), model)
    random_file("SMALL.MDL", 1024)
    tevrin = tools["tevrin"]
    small_rounds = 100 if quick else 2000

    big = f"gen{sizes[-1]}.bin"
    os.symlink(big, "BIG.MDL")

    # The rows of short runs come first, each after a sync, so that the
    # writing back of the large copies falls on none of them.
    os.sync()
    r["check"] = alternate(tools, small_rounds, ("big", None, f"{tevrin} BIG.MDL"),
                           ("small", None, f"{tevrin} SMALL.MDL"),
                           ("od", None, "/usr/bin/od -An -tu1 -j76 -N1 BIG.MDL"))
    r["check"]["bytes"] = os.path.getsize(big)

    # The floor: the least a program can do for the same job.
    r["floor"] = []
    for model in ("player.mdl", "bolt.mdl"):
        check = alternate(tools, small_rounds, ("tevrin", None, f"{tevrin} {model}"),
                          ("minimal", None, f"{tools['check']} {model}"),
                          ("empty", None, tools["empty"]))
        rewrite = alternate(tools, small_rounds,
                            ("tevrin", "/bin/rm -f OUT.MDL", f"{tevrin} {model} OUT.MDL 8"),
                            ("minimal", "/bin/rm -f OUT.MDL", f"{tools['rewrite']} {model} OUT.MDL 8"))
        r["floor"].append({"model": model, "check": check, "rewrite": rewrite})

    if "tevrin-flags" in tools:
        os.sync()
        r["flags"] = flags_row(tools, quick)
        r["walk"] = walk_rows(tools, quick)
        r["slots"] = slots_rows(tools, quick)
        r["pk3"] = pk3_rows(tools, quick)
        r["zip rewrite"] = zip_rewrite_rows(tools, quick)
        page = page_rows(tools, quick)
        if page:
            r["page"] = page

    # Each rewrite makes a new output: OUT.MDL is removed before every run.
    r["rewrite"] = []
    inputs = [f"gen{mib}.bin" for mib in sizes] + models
    oneliner = "cp {0} OUT.MDL && printf '\\010' | dd of=OUT.MDL bs=1 seek=76 conv=notrunc status=none"
    for name in inputs:
        os.sync()
        size = os.path.getsize(name)
        rounds = 3 if quick else 10 if size > 512 * MIB else 30 if size > 16 * MIB else 500
        times = alternate(tools, rounds,
                          ("tevrin", "/bin/rm -f OUT.MDL", f"{tevrin} {name} OUT.MDL 8"),
                          ("cp", "/bin/rm -f OUT.MDL", f"/bin/cp {name} OUT.MDL"),
                          ("one-liner", "/bin/rm -f OUT.MDL", "sh -c " + oneliner.format(name)))
        r["rewrite"].append({"input": name, "bytes": size, **times})

    r["replace"] = []
    for name in ("player.mdl", f"gen{sizes[-1]}.bin"):
        shutil.copy(name, "EXISTING.MDL")
        rounds = 3 if quick else 10 if os.path.getsize(name) > 512 * MIB else 100
        times = alternate(tools, rounds, ("tevrin", None, f"{tevrin} {name} EXISTING.MDL 8"),
                          ("cp+sync", None, f"sh -c cp {name} EXISTING.MDL && sync EXISTING.MDL"))
        r["replace"].append({"input": name, "bytes": os.path.getsize(name), **times})

    r["memory"] = {"bytes": os.path.getsize(big),
                   "tevrin KiB": peak_kib([tevrin, big, "OUT.MDL", "8"]),
                   "minimal KiB": peak_kib([tools["rewrite"], big, "OUT.MDL", "8"])}

    r["reflink"] = reflink_row(tools, quick)
    r["file system"] = output("findmnt", "-n", "-o", "FSTYPE", "-T", ".").strip()
    return r


def flags_row(tools, quick):
    """tevrin-flags on an archive and a folder of models, against a shell loop of tevrin."""
    count = 100 if quick else 1000
    sources = ["bolt.mdl", "missile.mdl", "backpack.mdl", "k_spike.mdl", "v_spike.mdl"]
    members = []
    os.mkdir("progs")
    for i in range(count):
        with open(sources[i % len(sources)], "rb") as f:
            data = f.read()
        name = f"m{i:04d}.mdl"
        members.append((name, data))
        with open(os.path.join("progs", name), "wb") as f:
            f.write(data)
    pak_archive("pak0.pak", members)
    loop = f"sh -c cd progs && for m in *.mdl; do {tools['tevrin']} \"$m\"; done; true"
    times = alternate(tools, 3 if quick else 10, ("archive", None, f"{tools['tevrin-flags']} pak0.pak"),
                      ("folder", None, f"{tools['tevrin-flags']} -r progs"),
                      ("loop", None, loop))
    return {"models": count, **times}


# The small real models the trees and archives are made of, in turn.
TREE_MODELS = ["bolt.mdl", "k_spike.mdl", "missile.mdl", "v_spike.mdl", "backpack.mdl"]


def model_bytes():
    data = []
    for name in TREE_MODELS:
        with open(os.path.join(TOP, "tests", "data", name), "rb") as f:
            data.append(f.read())
    return data


def make_tree(root, count, per_folder=100, data=None, ending=".mdl"):
    """`count` models in folders of `per_folder`, three levels deep (d/e/f):
    the real models of TREE_MODELS, or those of `data`, in turn, their
    names ending in `ending`."""
    data = data or model_bytes()
    for leaf in range((count + per_folder - 1) // per_folder):
        folder = os.path.join(root, f"d{leaf // 100}", f"e{leaf // 10 % 10}", f"f{leaf % 10}")
        os.makedirs(folder, exist_ok=True)
        for i in range(min(per_folder, count - leaf * per_folder)):
            with open(os.path.join(folder, f"m{i:03d}{ending}"), "wb") as f:
                f.write(data[(leaf * per_folder + i) % len(data)])


# The textures of each made Half-Life model: its skin, a masked decal and
# a chrome map, each with its pixels and palette after the table.
STUDIO_TEXTURES = [(b"skin.bmp", 0x00, 64, 64), (b"decal.bmp", 0x40, 32, 32), (b"chrome.bmp", 0x03, 64, 64)]


def studio_model(flags):
    """A Half-Life studio model (IDST version 10): its header of 244 bytes, its texture records of
    80 bytes at 244, then each texture's pixels and palette, as its compiler lays them out."""
    table = 244 + 80 * len(STUDIO_TEXTURES)
    records, pixels = b"", b""
    for name, texture_flags, width, height in STUDIO_TEXTURES:
        records += (name.ljust(64, b"\0") + texture_flags.to_bytes(4, "little") +
                    width.to_bytes(4, "little") + height.to_bytes(4, "little") +
                    (table + len(pixels)).to_bytes(4, "little"))
        pixels += bytes([7]) * (width * height) + bytes(768)
    header = bytearray(244)
    header[0:8] = b"IDST" + (10).to_bytes(4, "little")
    header[8:23] = b"models/test.mdl"
    fields = {72: 244 + len(records) + len(pixels), 136: flags, 164: 1, 180: len(STUDIO_TEXTURES),
              184: 244, 188: table, 204: 1}
    for offset, value in fields.items():
        header[offset:offset + 4] = value.to_bytes(4, "little")
    return bytes(header) + records + pixels


def make_flat(root, count):
    data = model_bytes()
    os.makedirs(root)
    for i in range(count):
        with open(os.path.join(root, f"m{i:06d}.mdl"), "wb") as f:
            f.write(data[i % len(data)])


def make_zip(path, count, method):
    import zipfile
    data = model_bytes()
    with zipfile.ZipFile(path, "w", method) as z:
        for i in range(count):
            z.writestr(f"progs/m{i:06d}.mdl", data[i % len(data)])


def drop_caches():
    """True when the page cache can be dropped here (as root, where /proc/sys is writable)."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def pread_bytes(command):
    """What the reads of a run brought in, in bytes, and how many pread64 calls, from strace."""
    if shutil.which("strace") is None:
        return None
    log = "pread.log"
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=pread64,read", "-o", log] + command,
                   check=True, stdout=subprocess.DEVNULL)
    total, calls = 0, 0
    with open(log) as f:
        for line in f:
            if "pread64(" in line and "= " in line:
                value = line.rsplit("= ", 1)[1].split()[0]
                if value.isdigit():
                    total += int(value)
                    calls += 1
    os.unlink(log)
    return total, calls


def walk_rows(tools, quick):
    """tevrin-flags on trees, a flat folder and PAK archives, against the minimal walker, warm and cold,
    to /dev/null and through a pipe; peak memory; --check; a deflated PK3 against the PAK."""
    flags, walk = tools["tevrin-flags"], tools["walk"]
    counts = [1000] if quick else [1000, 10000, 100000]
    rounds = 3 if quick else 15
    rows, memory = [], []
    data = model_bytes()
    for count in counts:
        make_tree(f"tree{count}", count)
        pak_archive(f"pak{count}.pak", [(f"m{i:06d}.mdl", data[i % len(data)]) for i in range(count)])
    if not quick:
        make_flat("flat100000", 100000)
    studio_count = 1000 if quick else 10000
    make_tree(f"hltree{studio_count}", studio_count, data=[studio_model(flags) for flags in (0, 8, 0x200)])
    md3_count = 1000 if quick else 10000
    make_tree(f"md3tree{md3_count}", md3_count, data=[md3_model(flags) for flags in (0, 1, 8)],
              ending=".md3")
    cases = [(f"tree {c}", f"-r tree{c}", f"tree{c}") for c in counts]
    cases.append((f"Half-Life tree {studio_count}", f"-r hltree{studio_count}", f"hltree{studio_count}"))
    cases.append((f"MD3 tree {md3_count}", f"-r md3tree{md3_count}", f"md3tree{md3_count}"))
    if not quick:
        cases.append(("flat folder 100000", "-r flat100000", "flat100000"))
    cases += [(f"PAK {c}", f"pak{c}.pak", f"-p pak{c}.pak") for c in counts]
    for name, flags_args, walk_args in cases:
        os.sync()
        times = alternate(tools, rounds,
                          ("flags", None, f"{flags} {flags_args}"),
                          ("minimal", None, f"{walk} {walk_args}"),
                          ("flags pipe", None, f"sh -c {flags} {flags_args} | cat >/dev/null"),
                          ("minimal pipe", None, f"sh -c {walk} {walk_args} | cat >/dev/null"),
                          ("json", None, f"{flags} --json {flags_args}"))
        rows.append({"case": name, **times})
    cold = None
    if drop_caches():
        cold = []
        for name, flags_args, walk_args in cases:
            times = alternate(tools, 3 if quick else 7,
                              ("flags", "sh -c sync; echo 3 > /proc/sys/vm/drop_caches", f"{flags} {flags_args}"),
                              ("minimal", "sh -c sync; echo 3 > /proc/sys/vm/drop_caches", f"{walk} {walk_args}"))
            cold.append({"case": name, **times})
    for name, flags_args, walk_args in cases:
        if name.endswith(f" {counts[0]}") or name.endswith(f" {counts[-1]}") or "flat" in name:
            memory.append({"case": name,
                           "flags KiB": peak_kib([flags] + flags_args.split()),
                           "minimal KiB": peak_kib([walk] + walk_args.split())})
    # --check reads the skins too; a deflated PK3 is inflated as far as each header.
    check = alternate(tools, rounds, ("report", None, f"{flags} -r tree1000"),
                      ("check", None, f"{flags} --check -r tree1000"))
    import zipfile
    make_zip("pak1000.pk3", 1000, zipfile.ZIP_DEFLATED)
    zip_times = alternate(tools, rounds, ("pk3", None, f"{flags} pak1000.pk3"),
                          ("pak", None, f"{flags} pak1000.pak"))
    read = pread_bytes([flags, "pak1000.pk3"])
    textures_read = pread_bytes([flags, "--textures", "-r", f"hltree{studio_count}"])
    return {"rows": rows, "cold": cold, "memory": memory, "check": check, "zip": zip_times,
            "zip read": read, "zip bytes": os.path.getsize("pak1000.pk3"),
            "studio models": studio_count, "studio textures read": textures_read,
            "studio table bytes": 244 + 80 * len(STUDIO_TEXTURES),
            "studio bytes": len(studio_model(0))}


def slots_rows(tools, quick):
    """--slots over a Quake folder (id1 with two PAKs, a mod of 10,000 loose models and a PK3 of
    10,000; 1,000 each with --quick) against -r over the same folders, and the peak memory."""
    import zipfile
    count = 1000 if quick else 10000
    flags = tools["tevrin-flags"]
    data = model_bytes()
    os.makedirs("quake/id1", exist_ok=True)
    # The registered game's: its gfx/pop.lmp, so that loose files are read.
    pak_archive("quake/id1/pak0.pak", [(f"progs/m{i:04d}.mdl", data[i % len(data)]) for i in range(300)]
                + [("gfx/pop.lmp", bytes(256))], folder="")
    pak_archive("quake/id1/pak1.pak", [(f"n{i:04d}.mdl", data[i % len(data)]) for i in range(300)])
    make_tree("quake/mymod/progs", count, data=data)
    with zipfile.ZipFile("quake/mymod/pak0.pk3", "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            z.writestr(f"progs/z/m{i:05d}.mdl", data[i % len(data)])
    times = alternate(tools, 3 if quick else 15,
                      ("report", None, f"{flags} -r quake/id1 quake/mymod"),
                      ("slots", None, f"{flags} --slots --mod mymod quake"),
                      ("slots json", None, f"{flags} --slots --json --mod mymod quake"))
    return {"models": count, **times,
            "report KiB": peak_kib([flags, "-r", "quake/id1", "quake/mymod"]),
            "slots KiB": peak_kib([flags, "--slots", "--mod", "mymod", "quake"])}


def pk3_rows(tools, quick):
    """tevrin-flags on deflated PK3s against the minimal zip reader, side by side, and the
    bytes each reads a member."""
    import zipfile
    counts = [1000] if quick else [1000, 10000]
    rows = []
    for count in counts:
        name = f"pk3-{count}.pk3"
        make_zip(name, count, zipfile.ZIP_DEFLATED)
        os.sync()
        times = alternate(tools, 3 if quick else 25,
                          ("flags", None, f"{tools['tevrin-flags']} {name}"),
                          ("minimal", None, f"{tools['pk3']} {name}"))
        flags_read, minimal_read = pread_bytes([tools["tevrin-flags"], name]), \
            pread_bytes([tools["pk3"], name])
        rows.append({"members": count, **times,
                     "flags bytes": flags_read[0] if flags_read else None,
                     "minimal bytes": minimal_read[0] if minimal_read else None})
    return rows


def zip_rewrite_rows(tools, quick):
    """--set on one small model of a large PK3, against cp, sync and mv, and its peak memory."""
    import zipfile
    size = 64 * MIB if quick else 1024 * MIB
    random_file("big.bin", size)
    with open(os.path.join(TOP, "tests", "data", "v_spike.mdl"), "rb") as f:
        model = f.read()
    rows = []
    for where in ("first", "last"):
        name = f"rewrite-{where}.pk3"
        with zipfile.ZipFile(name, "w") as z:
            if where == "last":
                z.write("big.bin", "maps/big.bsp", zipfile.ZIP_STORED)
            z.writestr(zipfile.ZipInfo("progs/v_spike.mdl"), model, zipfile.ZIP_DEFLATED)
            if where == "first":
                z.write("big.bin", "maps/big.bsp", zipfile.ZIP_STORED)
        os.sync()
        # Each run changes the value, so that the archive is written each time. The job
        # by hand has the same untimed preparation: both are timed just after the same
        # rewrite of the whole archive, whose writing and freeing of blocks the next
        # command meets (without it, the ratio went from 1.0 to 1.7 between runs).
        clear = f"{tools['tevrin-flags']} --set -bit30 -m progs/v_spike.mdl {name}"
        times = alternate(tools, 3 if quick else 15,
                          ("flags", clear, f"{tools['tevrin-flags']} --set bit30 -m progs/v_spike.mdl {name}"),
                          ("by hand", clear, f"sh -c cp {name} A.new && sync A.new && mv A.new {name}"))
        rows.append({"model": where, "bytes": os.path.getsize(name), **times})
    name = "rewrite-first.pk3"
    run(tools["tevrin-flags"], "--set", "-bit30", "-m", "progs/v_spike.mdl", name,
        stdout=subprocess.DEVNULL)
    memory = peak_kib([tools["tevrin-flags"], "--set", "bit30", "-m", "progs/v_spike.mdl", name])
    os.unlink("big.bin")
    return {"rows": rows, "peak KiB": memory}


def page_rows(tools, quick):
    """The page's time from a PAK chosen to its table shown, in ms, for the PAKs walk_rows made;
    and for a PAK of real models' copies, the shipped ones and the player (1 GB at 10,000 models),
    every row's notes beside tevrin-flags --check on it."""
    site = os.path.join(TOP, "build", "web")
    selenium = subprocess.run(["/usr/bin/python3", "-c", "import selenium"], capture_output=True)
    if not os.path.exists(os.path.join(site, "index.html")) or selenium.returncode != 0 \
            or shutil.which("chromium") is None:
        return None
    count = 1000 if quick else 10000
    data = model_bytes()
    with open(os.path.join(TOP, "tests", "data", "player.mdl"), "rb") as f:
        data.append(f.read())
    pak_archive(f"models{count}.pak", [(f"m{i:06d}.mdl", data[i % len(data)]) for i in range(count)])
    archives = ["pak1000.pak"] if quick else ["pak1000.pak", "pak10000.pak"]
    got = json.loads(output("/usr/bin/python3", os.path.join(TOP, "bench", "page.py"), site,
                            "3" if quick else "9", *archives, f"models{count}.pak"))
    got["models"] = {"count": count, "bytes": os.path.getsize(f"models{count}.pak"),
                     "check": alternate(tools, 3 if quick else 9,
                                        ("check", None, f"{tools['tevrin-flags']} --check models{count}.pak"))["check"]}
    os.unlink(f"models{count}.pak")
    models = [os.path.join(TOP, "tests", "data", m) for m in TREE_MODELS + ["player.mdl"]]
    got["view"] = json.loads(output("/usr/bin/python3", os.path.join(TOP, "bench", "page.py"), site,
                                    "2" if quick else "5", "--view", *models))
    return got


def against_rows(tools, old, quick, folder=None):
    """Each row's command with this build's programs and with those in `old`, side by side,
    and the peak memory of the reports and checks of the largest PAK."""
    flags, old_flags = tools["tevrin-flags"], os.path.join(old, "tevrin-flags")
    tevrin, old_tevrin = tools["tevrin"], os.path.join(old, "tevrin")
    rounds = 5 if quick else 25
    data = model_bytes()
    counts = [1000] if quick else [1000, 10000]
    import zipfile
    for count in counts:
        make_tree(f"tree{count}", count)
        pak_archive(f"pak{count}.pak", [(f"m{i:06d}.mdl", data[i % len(data)]) for i in range(count)])
        make_zip(f"pak{count}.pk3", count, zipfile.ZIP_DEFLATED)
    real = sorted(m for m in os.listdir(os.path.join(TOP, "tests", "data")) if m.endswith(".mdl"))
    for model in real:
        shutil.copy(os.path.join(TOP, "tests", "data", model), model)
    cases = [("tevrin player.mdl", tevrin, old_tevrin, "player.mdl", 500),
             ("tevrin bolt.mdl", tevrin, old_tevrin, "bolt.mdl", 500),
             ("--check on the models of tests/data", flags, old_flags, "--check " + " ".join(real), 500)]
    if folder:
        cases.append((f"--check -r {folder}", flags, old_flags, f"--check -r {folder}", rounds))
    for count in counts:
        cases += [(f"-r tree{count}", flags, old_flags, f"-r tree{count}", rounds),
                  (f"--json -r tree{count}", flags, old_flags, f"--json -r tree{count}", rounds),
                  (f"--check -r tree{count}", flags, old_flags, f"--check -r tree{count}", rounds),
                  (f"pak{count}.pak", flags, old_flags, f"pak{count}.pak", rounds),
                  (f"--check pak{count}.pak", flags, old_flags, f"--check pak{count}.pak", rounds),
                  (f"pak{count}.pk3", flags, old_flags, f"pak{count}.pk3", rounds)]
    rows = []
    for name, new, previous, args, n in cases:
        os.sync()
        times = alternate(tools, n, ("new", None, f"{new} {args}"), ("old", None, f"{previous} {args}"))
        rows.append({"case": name, **times})
    times = alternate(tools, 500, ("new", "/bin/rm -f OUT.MDL", f"{tevrin} player.mdl OUT.MDL 8"),
                      ("old", "/bin/rm -f OUT.MDL", f"{old_tevrin} player.mdl OUT.MDL 8"))
    rows.append({"case": "tevrin player.mdl OUT.MDL 8", **times})
    lines = ["| case | this build µs | the other µs | ratio |", "|---|---:|---:|---:|"]
    for row in rows:
        lines.append(f"| `{row['case']}` | {row['new']:.0f} | {row['old']:.0f} | "
                     f"{ratio(row['new'], row['old']):.3f} |")
    largest = f"pak{counts[-1]}.pak"
    lines += ["", "| peak memory | this build KiB | the other KiB | ratio |", "|---|---:|---:|---:|"]
    for args in ([largest], ["--check", largest]):
        new_kib = peak_kib([flags] + args)
        old_kib = peak_kib([old_flags] + args)
        lines.append(f"| `{' '.join(args)}` | {new_kib} | {old_kib} | {ratio(new_kib, old_kib):.3f} |")
    return "\n".join(lines) + "\n"


def ratio(a, b):
    return a / b if b else float("nan")


def report(r):
    """The tables, as Markdown, and the targets with whether each holds."""
    lines, targets = [], []

    def target(text, value, holds):
        targets.append((text, value, holds))

    lines += ["| floor: against the minimal static program | tevrin µs | minimal µs | ratio |",
              "|---|---:|---:|---:|"]
    for row in r["floor"]:
        for job in ("check", "rewrite"):
            t = row[job]
            lines.append(f"| {job} {row['model']} | {t['tevrin']:.0f} | {t['minimal']:.0f} | "
                         f"{ratio(t['tevrin'], t['minimal']):.3f} |")
            target(f"{job} of {row['model']} at most 1.15 x the minimal program",
                   ratio(t["tevrin"], t["minimal"]), ratio(t["tevrin"], t["minimal"]) <= 1.15)
        lines.append(f"| an empty static program, beside the check of {row['model']} | | "
                     f"{row['check']['empty']:.0f} | {ratio(row['check']['empty'], row['check']['minimal']):.3f} |")

    lines += ["", "| rewrite of | bytes | tevrin ms | cp ms | one-liner ms | tevrin / cp | tevrin / one-liner |",
              "|---|---:|---:|---:|---:|---:|---:|"]
    for row in r["rewrite"]:
        lines.append(f"| {row['input']} | {row['bytes']} | {row['tevrin']/1e3:.2f} | {row['cp']/1e3:.2f} | "
                     f"{row['one-liner']/1e3:.2f} | {ratio(row['tevrin'], row['cp']):.3f} | "
                     f"{ratio(row['tevrin'], row['one-liner']):.3f} |")
        if row["bytes"] == 1024 * MIB:
            target(f"1 GiB rewrite on {r['file system']} at most 1.05 x cp",
                   ratio(row["tevrin"], row["cp"]), ratio(row["tevrin"], row["cp"]) <= 1.05)
        if row["input"].endswith(".mdl"):
            target(f"{row['input']} faster than the one-liner", ratio(row["tevrin"], row["one-liner"]),
                   row["tevrin"] < row["one-liner"])

    lines += ["", "| replacing an existing model | bytes | tevrin ms | cp + sync ms | ratio |",
              "|---|---:|---:|---:|---:|"]
    for row in r["replace"]:
        lines.append(f"| {row['input']} | {row['bytes']} | {row['tevrin']/1e3:.2f} | "
                     f"{row['cp+sync']/1e3:.2f} | {ratio(row['tevrin'], row['cp+sync']):.3f} |")

    c = r["check"]
    lines += ["", "| check mode | µs | ratio |", "|---|---:|---:|",
              f"| a model of {c['bytes']} bytes | {c['big']:.0f} | |",
              f"| a model of 1 KiB | {c['small']:.0f} | large / small: {ratio(c['big'], c['small']):.3f} |",
              f"| `od -An -tu1 -j76 -N1` on the large one | {c['od']:.0f} | tevrin / od: {ratio(c['big'], c['od']):.3f} |"]
    target("check mode on the large model within 1.2 x a 1 KiB model", ratio(c["big"], c["small"]),
           c["big"] <= 1.2 * c["small"])
    target("check mode faster than od", ratio(c["big"], c["od"]), c["big"] < c["od"])

    m = r["memory"]
    lines += ["", "| peak memory of a rewrite of | tevrin KiB | minimal KiB | ratio |", "|---|---:|---:|---:|",
              f"| {m['bytes']} bytes | {m['tevrin KiB']} | {m['minimal KiB']} | "
              f"{ratio(m['tevrin KiB'], m['minimal KiB']):.3f} |"]
    if m["bytes"] == 1024 * MIB:
        target("peak memory of a 1 GiB rewrite at most 1.25 x the minimal rewrite's",
               ratio(m["tevrin KiB"], m["minimal KiB"]), m["tevrin KiB"] <= 1.25 * m["minimal KiB"])

    if "flags" in r:
        f = r["flags"]
        lines += ["", f"| reporting {f['models']} models | ms | against the shell loop |", "|---|---:|---:|",
                  f"| `tevrin-flags pak0.pak` (one archive) | {f['archive']/1e3:.2f} | {ratio(f['archive'], f['loop']):.4f} |",
                  f"| `tevrin-flags -r progs` (a folder) | {f['folder']/1e3:.2f} | {ratio(f['folder'], f['loop']):.4f} |",
                  f"| `for m in progs/*.mdl; do tevrin \"$m\"; done` | {f['loop']/1e3:.2f} | |"]
        if f["models"] == 1000:
            for what, shown in (("archive", "an archive"), ("folder", "a folder")):
                target(f"tevrin-flags on {shown} of 1000 models within 5 % of the shell loop",
                       ratio(f[what], f["loop"]), f[what] <= 0.05 * f["loop"])

    if "walk" in r:
        w = r["walk"]
        lines += ["", "| tevrin-flags against the minimal walker | tevrin-flags ms | minimal ms | ratio | "
                  "through a pipe: ratio | `--json`: ratio |", "|---|---:|---:|---:|---:|---:|"]
        for row in w["rows"]:
            lines.append(f"| {row['case']} | {row['flags']/1e3:.2f} | {row['minimal']/1e3:.2f} | "
                         f"{ratio(row['flags'], row['minimal']):.3f} | "
                         f"{ratio(row['flags pipe'], row['minimal pipe']):.3f} | "
                         f"{ratio(row['json'], row['minimal']):.3f} |")
            target(f"{row['case']} at most 1.15 x the minimal, to /dev/null",
                   ratio(row["flags"], row["minimal"]), ratio(row["flags"], row["minimal"]) <= 1.15)
            target(f"{row['case']} at most 1.15 x the minimal, through a pipe",
                   ratio(row["flags pipe"], row["minimal pipe"]),
                   ratio(row["flags pipe"], row["minimal pipe"]) <= 1.15)
            target(f"{row['case']} --json at most 1.25 x the minimal",
                   ratio(row["json"], row["minimal"]), ratio(row["json"], row["minimal"]) <= 1.25)
        if w["cold"] is None:
            lines += ["", "Cold rows skipped: the page cache cannot be dropped here."]
        else:
            lines += ["", "| cold cache (dropped before each run) | tevrin-flags ms | minimal ms | ratio |",
                      "|---|---:|---:|---:|"]
            for row in w["cold"]:
                lines.append(f"| {row['case']} | {row['flags']/1e3:.2f} | {row['minimal']/1e3:.2f} | "
                             f"{ratio(row['flags'], row['minimal']):.3f} |")
                target(f"{row['case']}, cold, at most 1.10 x the minimal",
                       ratio(row["flags"], row["minimal"]), ratio(row["flags"], row["minimal"]) <= 1.10)
        lines += ["", "| peak memory | tevrin-flags KiB | minimal KiB | ratio |", "|---|---:|---:|---:|"]
        by_case = {m["case"]: m for m in w["memory"]}
        for m in w["memory"]:
            lines.append(f"| {m['case']} | {m['flags KiB']} | {m['minimal KiB']} | "
                         f"{ratio(m['flags KiB'], m['minimal KiB']):.3f} |")
            if m["case"].startswith("tree"):
                target(f"{m['case']}: within 512 KiB of the minimal", m["flags KiB"] - m["minimal KiB"],
                       m["flags KiB"] - m["minimal KiB"] <= 512)
            elif m["case"].endswith(" 100000"):
                # Where the minimal holds a folder's names or a directory of
                # any size; at 1000 both are the size of the programs.
                target(f"{m['case']}: at most 1.10 x the minimal", ratio(m["flags KiB"], m["minimal KiB"]),
                       m["flags KiB"] <= 1.10 * m["minimal KiB"])
        trees = sorted((m for m in w["memory"] if m["case"].startswith("tree")),
                       key=lambda m: int(m["case"].split()[1]))
        if len(trees) >= 2:
            target(f"{trees[-1]['case']}: at most 1.10 x the memory of {trees[0]['case']}",
                   ratio(trees[-1]["flags KiB"], trees[0]["flags KiB"]),
                   trees[-1]["flags KiB"] <= 1.10 * trees[0]["flags KiB"])
        c, z = w["check"], w["zip"]
        lines += ["", "| 1000 models | ms | ratio |", "|---|---:|---:|",
                  f"| `tevrin-flags -r` (tree) | {c['report']/1e3:.2f} | |",
                  f"| `tevrin-flags --check -r` | {c['check']/1e3:.2f} | {ratio(c['check'], c['report']):.3f} |",
                  f"| `tevrin-flags pak1000.pak` | {z['pak']/1e3:.2f} | |",
                  f"| `tevrin-flags pak1000.pk3` (deflated) | {z['pk3']/1e3:.2f} | {ratio(z['pk3'], z['pak']):.3f} |"]
        target("--check over 1000 models at most 3 x the report", ratio(c["check"], c["report"]),
               c["check"] <= 3 * c["report"])
        target("a deflated PK3 of 1000 models at most 2 x the same PAK", ratio(z["pk3"], z["pak"]),
               z["pk3"] <= 2 * z["pak"])
        if w["zip read"] is not None:
            total, calls = w["zip read"]
            per_member = (total - 0) / 1000
            lines.append(f"\nThe PK3 ({w['zip bytes']} bytes): {calls} reads brought in {total} bytes, "
                         f"{per_member:.0f} bytes a member on average, the directory included.")
            target("a deflated PK3: at most 64 KiB read a member, with the directory", per_member,
                   per_member <= 64 * 1024)
        if w.get("studio textures read") is not None:
            total, calls = w["studio textures read"]
            models, table = w["studio models"], w["studio table bytes"]
            lines.append(f"\n`tevrin-flags --textures -r` over {models} Half-Life models of "
                         f"{w['studio bytes']} bytes: {calls} reads brought in {total} bytes, "
                         f"{total / models:.0f} a model, against {table} bytes of header and texture "
                         f"table: the pixels are not read.")
            target("--textures reads a Half-Life model's header and texture table alone",
                   total / models, total <= models * table)

    if "pk3" in r:
        lines += ["", "| deflated PK3 | tevrin-flags ms | minimal ms | ratio | bytes read a member: "
                  "tevrin-flags | minimal |", "|---|---:|---:|---:|---:|---:|"]
        for row in r["pk3"]:
            per = lambda key: f"{row[key] / row['members']:.0f}" if row[key] is not None else "-"
            lines.append(f"| {row['members']} members | {row['flags']/1e3:.2f} | "
                         f"{row['minimal']/1e3:.2f} | {ratio(row['flags'], row['minimal']):.3f} | "
                         f"{per('flags bytes')} | {per('minimal bytes')} |")
            target(f"a PK3 of {row['members']} members at most 1.10 x the minimal zip reader",
                   ratio(row["flags"], row["minimal"]), row["flags"] <= 1.10 * row["minimal"])
    if "slots" in r:
        s = r["slots"]
        lines += ["", f"| which copy each engine loads, a mod of {s['models']} loose models and a PK3 of as "
                  "many | ms | against -r |", "|---|---:|---:|",
                  f"| `tevrin-flags -r quake/id1 quake/mymod` | {s['report']/1e3:.2f} | |",
                  f"| `tevrin-flags --slots --mod mymod quake` | {s['slots']/1e3:.2f} | "
                  f"{ratio(s['slots'], s['report']):.3f} |",
                  f"| the same, `--json` | {s['slots json']/1e3:.2f} | {ratio(s['slots json'], s['report']):.3f} |",
                  f"\nPeak memory: {s['slots KiB']} KiB for --slots, {s['report KiB']} KiB for -r."]
        target(f"--slots over a mod of {s['models']} models at most 1.25 x -r over its folders",
               ratio(s["slots"], s["report"]), s["slots"] <= 1.25 * s["report"])

    if "zip rewrite" in r:
        z = r["zip rewrite"]
        lines += ["", "| --set on one model of a PK3 | bytes | tevrin-flags ms | cp, sync, mv ms | ratio |",
                  "|---|---:|---:|---:|---:|"]
        for row in z["rows"]:
            lines.append(f"| the model {row['model']} | {row['bytes']} | {row['flags']/1e3:.1f} | "
                         f"{row['by hand']/1e3:.1f} | {ratio(row['flags'], row['by hand']):.3f} |")
            if row["bytes"] >= 1024 * MIB:
                target(f"--set on a 1 GiB PK3, the model {row['model']}, at most 1.15 x cp, sync, mv",
                       ratio(row["flags"], row["by hand"]), row["flags"] <= 1.15 * row["by hand"])
        lines.append(f"\nPeak memory of the rewrite: {z['peak KiB']} KiB.")
        target("the rewrite of a PK3 in under 8 MiB of memory (KiB)", z["peak KiB"],
               z["peak KiB"] < 8 * 1024)

    if "page" in r:
        flags_ms = {row["case"]: row["flags"] / 1e3 for row in r["walk"]["rows"]}
        lines += ["", "| the page, from a PAK chosen | to the table's first screen ms | to the whole table ms | "
                  "tevrin-flags ms | longest frame scrolling ms | memory MiB |",
                  "|---|---:|---:|---:|---:|---:|"]
        for archive, ms in r["page"].items():
            if not archive.startswith("pak") or not archive.endswith(".pak"):
                continue
            count = int(archive[len("pak"):-len(".pak")])
            first, frame, memory = (r["page"][f"{archive} {k}"]
                                    for k in ("first screen", "longest frame scrolling", "memory MiB"))
            lines.append(f"| PAK {count} | {first:.0f} | {ms:.0f} | {flags_ms[f'PAK {count}']:.2f} | "
                         f"{frame:.0f} | {memory:.0f} |")
            if count == 10000:
                target("the page shows a PAK of 10000 models within 1 s (ms)", ms, ms <= 1000)
                target("the first screen of a PAK of 10000 models within 300 ms (ms)", first, first <= 300)
                target("no frame longer than 50 ms scrolling through it (ms)", frame, frame <= 50)
                target("the page under 200 MB with it (MiB)", memory, memory * 1048576 < 200e6)
        m = r["page"]["models"]
        name = f"models{m['count']}.pak"
        p = {k.replace("every row's notes", "notes"): r["page"][f"{name} {k}"]
             for k in ("first screen", "every row's notes", "row elements", "longest frame scrolling",
                       "sorted by notes", "filtered by name", "memory MiB")}
        check_ms = m["check"] / 1e3
        lines += ["", f"| the page, a PAK of {m['count']} copies of real models ({m['bytes'] / 1e9:.2f} GB) | |",
                  "|---|---:|",
                  f"| to the first screen | {p['first screen']:.0f} ms |",
                  f"| to every row's notes | {p['notes']:.0f} ms |",
                  f"| tevrin-flags --check on it | {check_ms:.0f} ms |",
                  f"| a sort by the notes, a filter by name | {p['sorted by notes']:.0f} ms, "
                  f"{p['filtered by name']:.0f} ms |",
                  f"| row elements in the page | {p['row elements']} |",
                  f"| longest frame scrolling | {p['longest frame scrolling']:.0f} ms |",
                  f"| memory | {p['memory MiB']:.0f} MiB |"]
        if m["count"] == 10000:
            target("its first screen within 50 ms (ms)", p["first screen"], p["first screen"] <= 50)
            target("every row's notes within 3 times tevrin-flags --check",
                   p["notes"] / check_ms, p["notes"] <= 3 * check_ms)
            target("a sort or a filter of its rows within 100 ms (ms)",
                   max(p["sorted by notes"], p["filtered by name"]),
                   max(p["sorted by notes"], p["filtered by name"]) <= 100)
            target("no frame longer than 50 ms scrolling through it (ms)", p["longest frame scrolling"],
                   p["longest frame scrolling"] <= 50)
            target("the page at most 100 MiB with it (MiB)", p["memory MiB"], p["memory MiB"] <= 100)
        v = r["page"]["view"]
        lines += ["", "| the page's 3D view, on Chromium's software renderer | |", "|---|---:|",
                  f"| from a shipped model's row chosen to its first image, median | {v['first image ms']:.1f} ms |",
                  f"| a model of 2000 triangles, 512 x 512, frames a second over 5 s | {v['frames a second']:.1f} |"]
        target("the first image of a shipped model within 100 ms of its row chosen (ms)",
               v["first image ms"], v["first image ms"] <= 100)
        target("2000 triangles drawn at 30 frames a second or more", v["frames a second"],
               v["frames a second"] >= 30)

    x = r["reflink"]
    lines.append("")
    if "skipped" in x:
        lines.append(f"Reflink row skipped: {x['skipped']}.")
    else:
        lines += ["| rewrite on XFS, reflink=1 | bytes | ms | new disk space KiB |", "|---|---:|---:|---:|",
                  f"| tevrin | {x['bytes']} | {x['tevrin us']/1e3:.2f} | {x['tevrin new KiB']} |",
                  f"| cp --reflink=always | {x['bytes']} | {x['cp us']/1e3:.2f} | {x['cp new KiB']} |",
                  "", f"tevrin / cp: {ratio(x['tevrin us'], x['cp us']):.3f}; "
                  f"output {'byte-identical to the expected model' if x['output correct'] else 'WRONG'}."]
        if x["bytes"] == 1024 * MIB:
            target("1 GiB rewrite on XFS with reflink at most 2 x cp --reflink=always",
                   ratio(x["tevrin us"], x["cp us"]), x["tevrin us"] <= 2 * x["cp us"])
        target("rewrite on XFS with reflink takes at most 1 MiB of new disk space",
               x["tevrin new KiB"], x["tevrin new KiB"] <= 1024)

    lines += ["", "| target | measured | |", "|---|---:|---|"]
    for text, value, holds in targets:
        lines.append(f"| {text} | {value:.3f} | {'holds' if holds else 'MISSED'} |")
    return "\n".join(lines) + "\n", targets


def chart(r, path):
    """Rewrite time against model size, for tevrin, cp and the one-liner."""
    if shutil.which("gnuplot") is None:
        return False
    with open("chart.dat", "w") as f:
        for row in sorted(r["rewrite"], key=lambda row: row["bytes"]):
            f.write(f"{row['bytes']} {row['tevrin']/1e3} {row['cp']/1e3} {row['one-liner']/1e3}\n")
    script = f"""
set terminal png size 800,500
set output '{path}'
set title 'Rewrite of one model: time against size'
set logscale xy
set xlabel 'model size (bytes)'
set ylabel 'median time (ms)'
set key top left
set grid
plot 'chart.dat' using 1:2 with linespoints title 'tevrin IN OUT 8', \\
     '' using 1:3 with linespoints title 'cp IN OUT', \\
     '' using 1:4 with linespoints title 'cp + dd one-liner'
"""
    run("gnuplot", input=script, text=True)
    return True


def update_docs(tables, machine):
    """Puts the tables between the markers of docs/performance.md."""
    path = os.path.join(TOP, "docs", "performance.md")
    with open(path) as f:
        text = f.read()
    start, end = "<!-- results: written by bench/run.py --update-docs -->", "<!-- end of results -->"
    head, rest = text.split(start)
    _, tail = rest.split(end)
    with open(path, "w") as f:
        f.write(head + start + "\n\n" + machine + "\n\n" + tables + "\n" + end + tail)


def main():
    args = sys.argv[1:]
    usage = "usage: bench/run.sh [--quick] [--update-docs | --against DIR [--folder DIR]]"
    given = {}
    for option in ("--against", "--folder"):
        if option in args:
            at = args.index(option)
            if at + 1 == len(args):
                sys.exit(usage)
            given[option] = os.path.abspath(args[at + 1])
            del args[at:at + 2]
    old, folder = given.get("--against"), given.get("--folder")
    quick = "--quick" in args
    docs = "--update-docs" in args
    unknown = [a for a in args if a not in ("--quick", "--update-docs")]
    if unknown or (old and docs) or (folder and not old):
        sys.exit(usage)
    for tool in ("cmake", "cc", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is needed")
    os.makedirs(RESULTS, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tevrin-bench-")
    try:
        tools = build(work)
        os.chdir(work)
        if old:
            print(against_rows(tools, old, quick, folder))
            return
        r = measure(tools, quick)
        tables, targets = report(r)
        drawn = chart(r, os.path.join(RESULTS, "performance.png")) and not quick
    finally:
        os.chdir(TOP)
        shutil.rmtree(work, ignore_errors=True)
    with open(os.path.join(RESULTS, "results.json"), "w") as f:
        json.dump(r, f, indent=1)
    with open(os.path.join(RESULTS, "results.md"), "w") as f:
        f.write(tables)
    print(tables)
    print(f"results in {RESULTS}")
    x = r["reflink"]
    if "skipped" not in x and (not x["output correct"] or x["tevrin new KiB"] > 1024):
        sys.exit("bench: the rewrite on XFS was wrong or took too much space")
    if docs and not quick:
        machine = (f"Measured with `bench/run.sh --update-docs` on {output('date', '+%Y-%m-%d').strip()}: "
                   f"{os.cpu_count()} cores, Linux {os.uname().release}, work folder on "
                   f"{r['file system']}; medians of commands run side by side, in a new order each round.")
        update_docs(tables, machine)
        if drawn:
            shutil.copy(os.path.join(RESULTS, "performance.png"), os.path.join(TOP, "docs", "performance.png"))
        print("docs/performance.md and docs/performance.png updated")
    if not all(holds for _, _, holds in targets):
        print("some targets were missed")


if __name__ == "__main__":
    main()
