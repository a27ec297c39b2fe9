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
sound_server_pid=""
cleanup() {
    [[ -n "$sound_server_pid" ]] && "$here/scripts/sound-server.sh" stop "$sound_server_pid"
    rm -rf "$work"
}
trap cleanup EXIT
source "$here/bench/measure.sh"
use_sound_server "$work/pa"
export QT_QPA_PLATFORM=offscreen

echo "Recording ${seconds} s of ToneMic to mp3 (192 kbit/s), 44100 Hz stereo"
measure engine "$seconds" "$bin" "$seconds" "$work/engine.mp3" ToneMic 1
measure ffmpeg "$seconds" ffmpeg -nostdin -hide_banner -loglevel error -f pulse -sample_rate 44100 \
    -channels 2 -i mic -c:a libmp3lame -b:a 192k -t "$seconds" -y "$work/ffmpeg.mp3"
for f in engine ffmpeg; do
    printf '%-12s file %s s\n' "$f" \
        "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$f.mp3")"
done
echo "ratio engine/ffmpeg: cpu $(ratio "$engine_cpu" "$ffmpeg_cpu"), max RSS $(ratio "$engine_rss" "$ffmpeg_rss")"
