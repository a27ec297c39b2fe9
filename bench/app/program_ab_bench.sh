#!/usr/bin/env bash
# Two or more builds of the whole program side by side: each records the test tone to mp3 for the
# same time, the builds taking turns round after round so machine load falls on all alike. Prints
# CPU seconds (user + sys) and peak memory of every run; compare the builds' ranges.
#   bench/app/program_ab_bench.sh BUILD_A BUILD_B [...]     (ROUNDS=3, SECS=30 by default)
# Each BUILD is a build directory (or any folder) holding tests/app/window_record_child.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
(($# >= 2)) || { echo "usage: $0 BUILD_A BUILD_B [...]" >&2; exit 2; }
secs=${SECS:-30}
rounds=${ROUNDS:-3}
for b in "$@"; do
    [[ -x "$b/tests/app/window_record_child" ]] || { echo "$b/tests/app/window_record_child not found" >&2; exit 2; }
done
work=$(mktemp -d /tmp/vospa-abbench.XXXXXX)
pa_pid=""
cleanup() {
    [[ -n "$pa_pid" ]] && "$here/scripts/sound-server.sh" stop "$pa_pid"
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$here/scripts/sound-server.sh" start "$work/pa")"
pa_pid=$VOSPA_PA_PID
export PULSE_SERVER QT_QPA_PLATFORM=offscreen
echo "Recording ${secs} s of ToneMic to mp3, ${rounds} rounds"
for r in $(seq "$rounds"); do
    for b in "$@"; do
        rm -rf "$work/run"
        mkdir -p "$work/run/home" "$work/run/data" "$work/run/rec"
        HOME="$work/run/home" XDG_DATA_HOME="$work/run/home/.local/share" \
            /usr/bin/time -f "%U %S %M" -o "$work/time.txt" \
            timeout -s TERM "$secs" "$b/tests/app/window_record_child" "$work/run/data" \
            "$work/run/rec" 0 >/dev/null 2>&1 || true
        read -r user sys rss < <(tail -1 "$work/time.txt")
        awk -v b="$b" -v r="$r" -v u="$user" -v s="$sys" -v m="$rss" \
            'BEGIN {printf "round %d  %-40s cpu %5.2f s  max RSS %6.1f MB\n", r, b, u + s, m / 1024}'
    done
done
