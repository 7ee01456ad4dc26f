#!/bin/sh
# The benchmark: see bench/run.py for what it measures and how.
exec python3 "$(dirname "$0")/run.py" "$@"
