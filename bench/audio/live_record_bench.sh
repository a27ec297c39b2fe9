#!/usr/bin/env bash
# Live recording cost: the engine (live_record) recording 60 s of the test server's ToneMic to
# mp3, beside ffmpeg doing the same from the same source. Prints CPU seconds (user + sys) and peak
# memory of each, and their ratio. Starts its own sound server unless PULSE_SERVER is set.
#   bench/audio/live_record_bench.sh [path to live_record] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-}
seconds=${2:-60}
if [[ -z "$bin" ]]; then
    for d in build build-engine build-tests; do
        [[ -x "$here/$d/bench/audio/live_record" ]] && bin="$here/$d/bench/audio/live_record" && break
    done
fi
[[ -x "$bin" ]] || { echo "live_record not found; pass its path" >&2; exit 2; }

work=$(mktemp -d /tmp/vospa-livebench.XXXXXX)
pa_pid=""
cleanup() {
    [[ -n "$pa_pid" ]] && "$here/scripts/sound-server.sh" stop "$pa_pid"
    rm -rf "$work"
}
trap cleanup EXIT
if [[ -z "${PULSE_SERVER:-}" ]]; then
    eval "$("$here/scripts/sound-server.sh" start "$work/pa")"
    pa_pid=$VOSPA_PA_PID
    export PULSE_SERVER
fi
export QT_QPA_PLATFORM=offscreen

# measure <label> <command...>: runs the command under /usr/bin/time -v and prints one line.
measure() {
    local label=$1
    shift
    /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1 || {
        echo "$label failed:" >&2
        cat "$work/out.txt" >&2
        exit 1
    }
    local user sys rss
    user=$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")
    sys=$(awk -F': ' '/System time/ {print $2}' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    cpu=$(echo "$user + $sys" | bc -l)
    printf '%-12s cpu %6.2f s (user %s, sys %s) = %5.2f %% of one core, max RSS %6.1f MB\n' \
        "$label" "$cpu" "$user" "$sys" "$(echo "100 * $cpu / $seconds" | bc -l)" \
        "$(echo "$rss / 1024" | bc -l)"
    eval "${label//-/_}_cpu=$cpu; ${label//-/_}_rss=$rss"
}

echo "Recording ${seconds} s of ToneMic to mp3 (192 kbit/s), 44100 Hz stereo"
measure engine "$bin" "$seconds" "$work/engine.mp3" ToneMic 1
measure ffmpeg ffmpeg -nostdin -hide_banner -loglevel error -f pulse -sample_rate 44100 \
    -channels 2 -i mic -c:a libmp3lame -b:a 192k -t "$seconds" -y "$work/ffmpeg.mp3"
for f in engine ffmpeg; do
    printf '%-12s file %s s\n' "$f" \
        "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$f.mp3")"
done
printf 'ratio engine/ffmpeg: cpu %.2f, max RSS %.2f\n' \
    "$(echo "$engine_cpu / $ffmpeg_cpu" | bc -l)" "$(echo "$engine_rss / $ffmpeg_rss" | bc -l)"
