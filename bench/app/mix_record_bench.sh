#!/usr/bin/env bash
# The whole program recording "Microphone and system audio" to mp3: the real window (offscreen)
# with the real engine records the test server's 440 Hz ToneMic mixed with the 880 Hz the
# speakers play, beside `ffmpeg` mixing the same two sources (`-f pulse` twice and `amix`).
# Runs on a private PulseAudio and on a private PipeWire (pipewire-pulse) in turn and prints CPU
# seconds and peak memory of both and their ratios on each.
#   bench/app/mix_record_bench.sh [build dir] [seconds] [runs per server]
# VOSPA_BENCH_SERVERS="pulseaudio pipewire" picks the servers.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-tests}
seconds=${2:-60}
runs=${3:-1}
child="$build/tests/app/window_record_child"
player="$build/tests/tools/tone_player"
[[ -x "$child" && -x "$player" ]] ||
    { echo "$child or $player not found: build the tests first (scripts/test.sh)" >&2; exit 2; }
export VOSPA_TONE_PLAYER=$player
source "$here/bench/measure.sh"

work=$(mktemp -d /tmp/vospa-mixbench.XXXXXX)
tone_pid=""
cleanup() {
    [[ -n "$tone_pid" ]] && kill "$tone_pid" 2>/dev/null && wait "$tone_pid" 2>/dev/null
    stop_bench_server
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen VOSPA_RECORD_INPUT="Microphone and system audio"

for server in $bench_servers; do
    start_bench_server "$server" "$work/$server"
    # What the speakers play: 880 Hz, so each side of the mix can be told in the file.
    "$player" --sink speakers --frequency 880 --amplitude 0.4 --name vospa-bench-speakers \
        >"$work/speakers-tone.log" 2>&1 &
    tone_pid=$!
    sleep 1
    echo "== $server: recording ${seconds} s of ToneMic mixed with the monitor of Speakers to" \
        "mp3 (192 kbit/s), 44100 Hz stereo"
    for run in $(seq "$runs"); do
        rm -rf "$work/home" "$work/data" "$work/rec"
        mkdir -p "$work/home" "$work/data" "$work/rec"
        # The program runs until SIGTERM, which closes its window the normal way (file finalised).
        HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
            measure program "$seconds" timeout -s TERM "$seconds" "$child" "$work/data" \
            "$work/rec" 0
        measure ffmpeg "$seconds" ffmpeg -nostdin -hide_banner -loglevel error \
            -f pulse -sample_rate 44100 -channels 2 -i mic \
            -f pulse -sample_rate 44100 -channels 2 -i speakers.monitor \
            -filter_complex amix=inputs=2:duration=first -c:a libmp3lame -b:a 192k \
            -t "$seconds" -y "$work/ffmpeg.mp3"
        rec=$(ls "$work/rec"/*.mp3)
        for f in "$rec" "$work/ffmpeg.mp3"; do
            label=program
            [[ "$f" == "$work/ffmpeg.mp3" ]] && label=ffmpeg
            # Both tones in the file: their levels over the whole take.
            levels=$(for hz in 440 880; do
                ffmpeg -nostdin -hide_banner -i "$f" -af "bandpass=f=$hz:width_type=q:w=20,astats=metadata=0:measure_overall=RMS_level:measure_perchannel=none" \
                    -f null - 2>&1 | awk -v hz="$hz" '/RMS level dB/ {printf "%s Hz %s dB  ", hz, $NF}'
            done)
            printf '%-14s file %s s, %s\n' "$label" \
                "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")" "$levels"
        done
        echo "$server run $run ratio program/ffmpeg: cpu $(ratio "$program_cpu" "$ffmpeg_cpu")," \
            "max RSS $(ratio "$program_rss" "$ffmpeg_rss")"
    done
    kill "$tone_pid" 2>/dev/null && wait "$tone_pid" 2>/dev/null || true
    tone_pid=""
    stop_bench_server
done
