#!/usr/bin/env bash
# Builds the fuzz targets and runs each for the given number of seconds
# (60 by default), in the fuzz build's folder (build/fuzz/run), where each
# target's log stays. Each starts from its seeds, fuzz/corpus/TARGET (a few
# inputs made by hand or minimised with -merge=1, which git keeps), and
# from what earlier runs evolved, build/fuzz/evolved/TARGET (or
# $TEVRIN_FUZZ_EVOLVED/TARGET), where the new inputs it finds go: git
# keeps none of them, and a CI may keep the folder in a cache. A crash, a
# leak or a failed check stops the run and fails the script; the input
# that did it is left in build/fuzz/run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$PWD/build/fuzz/run
evolved=${TEVRIN_FUZZ_EVOLVED:-$PWD/build/fuzz/evolved}
rm -rf "$work"
mkdir -p "$work"
echo "fuzzing in $work, $seconds s a target"
# Every target the build made (fuzz/CMakeLists.txt lists them).
for program in build/fuzz/fuzz/*_fuzz; do
	target=${program##*/}
	target=${target%_fuzz}
	mkdir -p "$evolved/$target"
	# libFuzzer writes what it finds into the first folder alone.
	(cd "$work" && "$OLDPWD/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
	    -print_final_stats=1 "$evolved/$target" "$OLDPWD/fuzz/corpus/$target" \
	    >"$target.log" 2>&1) || {
		tail -n 40 "$work/$target.log"
		echo "fuzz target $target failed"
		exit 1
	}
	runs=$(grep -o 'Done [0-9]* runs' "$work/$target.log" | grep -o '[0-9]*')
	cov=$(grep -o 'cov: [0-9]*' "$work/$target.log" | tail -n 1)
	echo "$target: $runs runs in $seconds s, $cov"
done
