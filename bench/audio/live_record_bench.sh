#!/usr/bin/env bash
# Live recording cost: the engine (live_record) recording 60 s of the test server's ToneMic to
# mp3, beside ffmpeg doing the same from the same source, on a private PulseAudio and on a private
# PipeWire in turn. Prints CPU seconds (user + sys) and peak memory of each, and their ratio.
#   bench/audio/live_record_bench.sh [path to live_record] [seconds] [runs per server]
# VOSPA_BENCH_SERVERS="pulseaudio pipewire" picks the servers; VOSPA_AUDIO_BACKEND=qt|pulse the
# engine's capture backend (by default the one it picks itself).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-}
seconds=${2:-60}
runs=${3:-1}
if [[ -z "$bin" ]]; then
    for d in build build-engine build-tests; do
        [[ -x "$here/$d/bench/audio/live_record" ]] && bin="$here/$d/bench/audio/live_record" && break
    done
fi
[[ -x "$bin" ]] || { echo "live_record not found; pass its path" >&2; exit 2; }

work=$(mktemp -d /tmp/vospa-livebench.XXXXXX)
source "$here/bench/measure.sh"
cleanup() {
    stop_bench_server
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

for server in $bench_servers; do
    start_bench_server "$server" "$work/$server"
    echo "== $server: recording ${seconds} s of ToneMic to mp3 (192 kbit/s), 44100 Hz stereo," \
        "backend ${VOSPA_AUDIO_BACKEND:-auto}"
    for run in $(seq "$runs"); do
        measure engine "$seconds" "$bin" "$seconds" "$work/engine.mp3" ToneMic 1
        measure ffmpeg "$seconds" ffmpeg -nostdin -hide_banner -loglevel error -f pulse \
            -sample_rate 44100 -channels 2 -i mic -c:a libmp3lame -b:a 192k -t "$seconds" \
            -y "$work/ffmpeg.mp3"
        for f in engine ffmpeg; do
            printf '%-14s file %s s\n' "$f" \
                "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$f.mp3")"
        done
        echo "$server run $run ratio engine/ffmpeg: cpu $(ratio "$engine_cpu" "$ffmpeg_cpu")," \
            "max RSS $(ratio "$engine_rss" "$ffmpeg_rss")"
    done
    stop_bench_server
done
