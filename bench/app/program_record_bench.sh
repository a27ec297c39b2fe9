#!/usr/bin/env bash
# The whole program recording to mp3: the real window (offscreen) with the real engine records
# the test server's 440 Hz ToneMic for 60 s, beside `ffmpeg -f pulse` recording the same source.
# Runs on a private PulseAudio and on a private PipeWire (pipewire-pulse) in turn and prints CPU
# seconds and peak memory of both and their ratios on each.
#   bench/app/program_record_bench.sh [build dir] [seconds] [runs per server]
# VOSPA_BENCH_SERVERS="pulseaudio pipewire" picks the servers; VOSPA_AUDIO_BACKEND=qt|pulse the
# program's capture backend (by default the one it picks itself).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-tests}
seconds=${2:-60}
runs=${3:-1}
child="$build/tests/app/window_record_child"
[[ -x "$child" ]] || { echo "$child not found: build the tests first (scripts/test.sh)" >&2; exit 2; }
source "$here/bench/measure.sh"

work=$(mktemp -d /tmp/vospa-progbench.XXXXXX)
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
        rm -rf "$work/home" "$work/data" "$work/rec"
        mkdir -p "$work/home" "$work/data" "$work/rec"
        # The program runs until SIGTERM, which closes its window the normal way (file finalised).
        HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
            measure program "$seconds" timeout -s TERM "$seconds" "$child" "$work/data" \
            "$work/rec" 0
        measure ffmpeg "$seconds" ffmpeg -nostdin -hide_banner -loglevel error -f pulse \
            -sample_rate 44100 -channels 2 -i mic -c:a libmp3lame -b:a 192k -t "$seconds" \
            -y "$work/ffmpeg.mp3"
        rec=$(ls "$work/rec"/*.mp3)
        printf '%-14s file %s s\n' program \
            "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$rec")"
        printf '%-14s file %s s\n' ffmpeg \
            "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/ffmpeg.mp3")"
        echo "$server run $run ratio program/ffmpeg: cpu $(ratio "$program_cpu" "$ffmpeg_cpu")," \
            "max RSS $(ratio "$program_rss" "$ffmpeg_rss")"
    done
    stop_bench_server
done
