#!/usr/bin/env bash
# CPU seconds to encode a 10-minute 440 Hz stereo tone into each recording format: our writer
# (encode_bench, fed 1024-frame chunks and flushed once a second like a live recording) beside
# the ffmpeg command line with the same settings, fed from a raw file so its input costs little.
#   bench/audio/encode_bench.sh [build dir, default build-tests] [seconds, default 600]
# With MEASURE=instructions the figures are instruction counts (billions) from valgrind's
# callgrind instead of CPU seconds: slower, but the same on every run whatever else the machine
# does (use a shorter tone, e.g. 20 s).
# Builds nothing: build the encode_bench target first.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build-tests}
seconds=${2:-600}
bench="$build/bench/audio/encode_bench"
[[ -x "$bench" ]] || { echo "no $bench: build the encode_bench target first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/encode-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$bench" --seconds "$seconds" --write-tone "$work/tone.raw"

ffmpeg_args() {
    case $1 in
        mp3) echo "-c:a libmp3lame -b:a 192k -f mp3" ;;
        ogg) echo "-c:a libvorbis -b:a 160k -f ogg" ;;
        wav) echo "-c:a pcm_s16le -f wav" ;;
        pcm) echo "-c:a pcm_s16le -f s16le" ;;
        flac) echo "-c:a flac -compression_level 5 -f flac" ;;
        aac) echo "-c:a aac -b:a 192k -f adts" ;;
    esac
}

# "encode" is what encode_bench measures around the writer alone; "process" is its whole run,
# start-up included, as /usr/bin/time measures ffmpeg. The ratio compares the two processes.
if [[ ${MEASURE:-cpu} == instructions ]]; then
    unit="billions of instructions, callgrind"
else
    unit="CPU s = user+sys, best of ${REPEATS:-3}"
fi
printf "%-6s %10s %10s %10s %7s   (%s s of 44.1 kHz stereo tone, %s)\n" \
    format "ours encode" "ours proc" "ffmpeg" ratio "$seconds" "$unit"
# Each format runs ours and then ffmpeg back to back, so both see the same machine load, and
# the pair is repeated; the least CPU of each side is kept, the usual guard against a busy moment.
repeats=${REPEATS:-3}
mode=${MEASURE:-cpu}
if [[ $mode == instructions ]]; then
    command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
    repeats=1
fi
# cost <command...>: CPU seconds (user + sys) or billions of instructions of one run.
cost() {
    if [[ $mode == instructions ]]; then
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/vg.txt"
        awk '/Collected :/ {printf "%.3f", $NF / 1e9}' "$work/vg.txt"
    else
        /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >"$work/cmd.txt"
        awk '{printf "%.3f", $1 + $2}' "$work/time.txt"
    fi
}
least() { awk -v a="$1" -v b="$2" 'BEGIN {m = (a == "" || b + 0 < a + 0) ? b : a; print m}'; }
for fmt in mp3 ogg wav pcm flac aac; do
    cpu="" ours="" theirs=""
    for ((run = 0; run < repeats; run++)); do
        o=$(cost "$bench" --seconds "$seconds" --formats "$fmt" "$work/ours")
        c=$o
        [[ $mode == cpu ]] && read -r _ c _ < "$work/cmd.txt"
        # shellcheck disable=SC2046
        t=$(cost ffmpeg -nostdin -hide_banner -loglevel error -y \
            -f s16le -ar 44100 -ac 2 -i "$work/tone.raw" $(ffmpeg_args "$fmt") "$work/out.$fmt")
        cpu=$(least "$cpu" "$c")
        ours=$(least "$ours" "$o")
        theirs=$(least "$theirs" "$t")
    done
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf "%-6s %11.3f %10.3f %10.3f %7s\n" "$fmt" "$cpu" "$ours" "$theirs" "$ratio"
    rm -f "$work/out.$fmt"
done
