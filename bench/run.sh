#!/usr/bin/env bash
# Measures tevrin side by side with the system's own tools, in one run:
#   rewrite:  tevrin IN OUT.MDL 8   against   cp IN OUT.MDL
#             and the one-liner  cp IN OUT.MDL && printf '\010' | dd of=OUT.MDL bs=1 seek=76 conv=notrunc
#   check:    tevrin BIG.MDL (1 GiB) against tevrin SMALL.MDL (1 KiB) and od -An -tu1 -j76 -N1
#   memory:   the peak resident size of a 1 GiB rewrite
# on generated files of 1 MiB, 64 MiB and 1 GiB and on the real test models.
# Prints the ratios and whether each target holds, and keeps them with the
# chart in build/bench/ (results.txt, performance.png).
#   --quick         small files and few runs, for CI
#   --update-docs   also copy the chart to docs/performance.png
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

quick=false
update_docs=false
for arg in "$@"; do
	case $arg in
	--quick) quick=true ;;
	--update-docs) update_docs=true ;;
	*) echo "usage: bench/run.sh [--quick] [--update-docs]" >&2; exit 2 ;;
	esac
done
results=$top/build/bench
mkdir -p "$results"

for tool in hyperfine python3; do
	command -v "$tool" >/dev/null || { echo "bench: $tool is needed (Debian package: $tool)"; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
tevrin=$top/build/release/tevrin

work=$(mktemp -d /tmp/tevrin-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

if $quick; then
	sizes=(1)
	runs=(--runs 3 --warmup 1)
else
	sizes=(1 64 1024)
	runs=(--min-runs 10 --warmup 2)
fi

# Generated models: random bytes, so that no file system can shortcut them.
for mib in "${sizes[@]}"; do
	head -c $((mib * 1024 * 1024)) /dev/urandom > "gen$mib.bin"
done
cp "$top"/tests/data/*.mdl .
head -c 1024 /dev/urandom > SMALL.MDL

oneliner() {
	echo "cp $1 OUT.MDL && printf '\\010' | dd of=OUT.MDL bs=1 seek=76 conv=notrunc status=none"
}

rewrite_inputs=()
for mib in "${sizes[@]}"; do rewrite_inputs+=("gen$mib.bin"); done
for model in "$top"/tests/data/*.mdl; do rewrite_inputs+=("$(basename "$model")"); done

# Each rewrite makes a new output: OUT.MDL is removed before every run.
for input in "${rewrite_inputs[@]}"; do
	hyperfine "${runs[@]}" -N --style none --export-json "rewrite-$input.json" \
	    --prepare "rm -f OUT.MDL" \
	    -n tevrin "$tevrin $input OUT.MDL 8" \
	    -n cp "cp $input OUT.MDL" \
	    >/dev/null
	# The one-liner needs a shell.
	hyperfine "${runs[@]}" --shell=bash --style none --export-json "oneliner-$input.json" \
	    --prepare "rm -f OUT.MDL" \
	    -n oneliner "$(oneliner "$input")" >/dev/null
done

# Replacing an existing model, which tevrin flushes to the disk before it
# renames the new one over it, against cp onto it followed by a sync of
# that file.
replace_inputs=(player.mdl "gen${sizes[-1]}.bin")
for input in "${replace_inputs[@]}"; do
	cp "$input" EXISTING.MDL
	hyperfine "${runs[@]}" --shell=bash --style none --export-json "replace-$input.json" \
	    -n tevrin "$tevrin $input EXISTING.MDL 8 >/dev/null" \
	    -n cp+sync "cp $input EXISTING.MDL && sync EXISTING.MDL" >/dev/null
done

big=gen${sizes[-1]}.bin
ln -sf "$big" BIG.MDL
hyperfine "${runs[@]}" -N --style none --export-json check.json \
    -n big "$tevrin BIG.MDL" -n small "$tevrin SMALL.MDL" \
    -n od "od -An -tu1 -j76 -N1 BIG.MDL" >/dev/null

peak_kib=0
if [ -x /usr/bin/time ]; then
	peak_kib=$(/usr/bin/time -f %M "$tevrin" "$big" OUT.MDL 8 2>&1 >/dev/null | tail -n 1)
fi

python3 - "$quick" "$peak_kib" "$big" "$results" "${replace_inputs[*]}" "${rewrite_inputs[@]}" <<'PY' | tee "$results/results.txt"
import json, os, subprocess, sys

quick = sys.argv[1] == "true"
peak_kib = int(sys.argv[2])
big = sys.argv[3]
results = sys.argv[4]
replaced = sys.argv[5].split()
inputs = sys.argv[6:]

def means(path):
	with open(path) as f:
		return {r["command"]: r["mean"] for r in json.load(f)["results"]}

rows, held = [], []
for name in inputs:
	m = means(f"rewrite-{name}.json")
	m.update(means(f"oneliner-{name}.json"))
	rows.append((name, os.path.getsize(name), m["tevrin"], m["cp"], m["oneliner"]))

print("rewrite                  bytes   tevrin ms      cp ms  one-liner ms  tevrin/cp  tevrin/one-liner")
for name, size, t, c, o in rows:
	print(f"{name:14} {size:14d} {t*1e3:11.2f} {c*1e3:10.2f} {o*1e3:13.2f} {t/c:10.2f} {t/o:17.2f}")

print("\nreplacing an existing model         tevrin ms   cp+sync ms   tevrin/cp+sync")
for name in replaced:
	m = means(f"replace-{name}.json")
	print(f"{name:34} {m['tevrin']*1e3:10.2f} {m['cp+sync']*1e3:12.2f} {m['tevrin']/m['cp+sync']:16.2f}")

c = means("check.json")
print(f"\ncheck mode: {big} {c['big']*1e3:.2f} ms, 1 KiB {c['small']*1e3:.2f} ms, od {c['od']*1e3:.2f} ms")
print(f"  big/small {c['big']/c['small']:.2f}, big/od {c['big']/c['od']:.2f}")
print(f"peak memory of the rewrite of {big}: {peak_kib} KiB")

def target(text, ok):
	held.append(ok)
	print(f"  [{'holds' if ok else 'MISSED'}] {text}")

print("\ntargets:")
gib = [r for r in rows if r[0] == "gen1024.bin"]
if gib:
	target(f"1 GiB rewrite at most 1.1 x cp: {gib[0][2]/gib[0][3]:.3f}", gib[0][2] <= 1.1 * gib[0][3])
for name, size, t, c_, o in rows:
	if name.endswith(".mdl"):
		target(f"{name} faster than the one-liner: {t/o:.3f}", t < o)
target(f"check mode on {big} within 1.2 x a 1 KiB model: {c['big']/c['small']:.3f}", c["big"] <= 1.2 * c["small"])
target(f"check mode faster than od: {c['big']/c['od']:.3f}", c["big"] < c["od"])
if peak_kib:
	target(f"peak memory under 8 MiB: {peak_kib} KiB", peak_kib < 8 * 1024)

if not quick:
	with open("chart.dat", "w") as f:
		for name, size, t, c_, o in sorted(rows, key=lambda r: r[1]):
			f.write(f"{size} {t*1e3} {c_*1e3} {o*1e3}\n")
	try:
		subprocess.run(["gnuplot"], check=True, input=f"""
set terminal png size 800,500
set output '{results}/performance.png'
set title 'Rewrite of one model: time against size'
set logscale xy
set xlabel 'model size (bytes)'
set ylabel 'mean time (ms)'
set key top left
set grid
plot 'chart.dat' using 1:2 with linespoints title 'tevrin IN OUT 8', \\
     '' using 1:3 with linespoints title 'cp IN OUT', \\
     '' using 1:4 with linespoints title 'cp + dd one-liner'
""", text=True)
		print(f"\nchart written to {results}/performance.png")
	except FileNotFoundError:
		print("\nno gnuplot: no chart")

print("\nall targets hold" if all(held) else "\nsome targets were missed")
PY
if $update_docs && [ -f "$results/performance.png" ]; then
	cp "$results/performance.png" "$top/docs/performance.png"
	echo "docs/performance.png updated"
fi
