#!/usr/bin/env bash
# Builds the fuzz targets and runs each for the given number of seconds
# (60 by default) from a copy of its committed seed corpus, in the fuzz
# build's folder (build/fuzz/run), where each target's log stays. A crash,
# a leak or a failed check stops the run and fails the script; the input
# that did it is left in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$PWD/build/fuzz/run
rm -rf "$work"
mkdir -p "$work"
echo "fuzzing in $work, $seconds s a target"
# Every target the build made (fuzz/CMakeLists.txt lists them).
for program in build/fuzz/fuzz/*_fuzz; do
	target=${program##*/}
	target=${target%_fuzz}
	mkdir -p "$work/$target"
	cp fuzz/corpus/"$target"/* "$work/$target/"
	(cd "$work" && "$OLDPWD/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
	    -print_final_stats=1 "$work/$target" >"$target.log" 2>&1) || {
		tail -n 40 "$work/$target.log"
		echo "fuzz target $target failed"
		exit 1
	}
	runs=$(grep -o 'Done [0-9]* runs' "$work/$target.log" | grep -o '[0-9]*')
	cov=$(grep -o 'cov: [0-9]*' "$work/$target.log" | tail -n 1)
	echo "$target: $runs runs in $seconds s, $cov"
	rm -rf "${work:?}/$target"
done
