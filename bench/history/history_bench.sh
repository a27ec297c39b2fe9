#!/usr/bin/env bash
# Builds and runs the history benchmark: bench/history/history_bench.sh <build-dir> [args...]
# Extra arguments go to the program (--rows N, --runs R, --keep).
set -euo pipefail
build=${1:?usage: history_bench.sh <build-dir> [--rows N] [--runs R] [--keep]}
shift
command -v sqlite3 >/dev/null || { echo "sqlite3 command line not found" >&2; exit 1; }
cmake --build "$build" --target history_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
exec "$build/bench/history/history_bench" "$@"
