#!/usr/bin/env bash
# The whole program recording to mp3 (or ogg, flac): the real window (offscreen) with the real
# engine records the test server's 440 Hz ToneMic, beside `ffmpeg -f pulse` recording the same
# source, on a private PulseAudio and on a private PipeWire (pipewire-pulse) in turn. Each round records a
# short and a long take (20 s and 80 s by default) with the window shown, the same with the
# window minimised, and the same with ffmpeg; the difference between the long and the short take
# is the steady cost of the extra recorded time, apart from start-up and exit. Prints CPU seconds
# and peak memory of every run, then per server the medians over the rounds: steady CPU per
# recorded minute of each and its ratio to ffmpeg's, and the short take's CPU (start-up included).
#   bench/app/program_record_bench.sh [build dir] [short seconds] [rounds] [long seconds]
# VOSPA_BENCH_SERVERS="pulseaudio pulseaudio-realistic pipewire" picks the servers (see
# bench/measure.sh), VOSPA_BENCH_FORMATS="mp3 ogg flac" the formats (mp3 by default; ffmpeg records
# each with the same encoder settings), VOSPA_BENCH_MODES="shown minimised" the window's states;
# VOSPA_AUDIO_BACKEND=qt|pulse the program's capture backend (by default the one it picks itself).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-tests}
short=${2:-20}
rounds=${3:-1}
long=${4:-80}
child="$build/tests/app/window_record_child"
[[ -x "$child" ]] || { echo "$child not found: build the tests first (scripts/test.sh)" >&2; exit 2; }
((long > short)) || { echo "the long take must be longer than the short one" >&2; exit 2; }
source "$here/bench/measure.sh"

work=$(mktemp -d /tmp/vospa-progbench.XXXXXX)
cleanup() {
    stop_bench_server
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen VOSPA_CHILD_QUIET=1

formats=${VOSPA_BENCH_FORMATS:-mp3}
modes=${VOSPA_BENCH_MODES:-shown minimised}

# The window's format list index, and ffmpeg's encoder options, of each format.
format_index() { case "$1" in mp3) echo 0 ;; ogg) echo 1 ;; flac) echo 2 ;; *) return 2 ;; esac; }
ffmpeg_codec() {
    case "$1" in
        mp3) echo "-c:a libmp3lame -b:a 192k" ;;
        ogg) echo "-c:a libvorbis -b:a 160k" ;;
        flac) echo "-c:a flac -compression_level 5" ;;
    esac
}

# program <shown|minimised> <seconds>: one take of $format; sets program_cpu and program_rss.
program() {
    rm -rf "$work/home" "$work/data" "$work/rec"
    mkdir -p "$work/home" "$work/data" "$work/rec"
    # The program runs until SIGTERM, which closes its window the normal way (file finalised).
    HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" VOSPA_WINDOW_STATE=$1 \
        measure program "$2" timeout -s TERM "$2" "$child" "$work/data" "$work/rec" \
        "$(format_index "$format")"
    printf '%-14s file %s s (%s)\n' program "$(ffprobe -v error -show_entries \
        format=duration -of csv=p=0 "$(ls "$work/rec"/*."$format")")" "$1"
}
ffmpeg_take() {
    # shellcheck disable=SC2046 # the options are words
    measure ffmpeg "$1" ffmpeg -nostdin -hide_banner -loglevel error -f pulse \
        -sample_rate 44100 -channels 2 -i mic $(ffmpeg_codec "$format") -t "$1" \
        -y "$work/ffmpeg.$format"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

for server in $bench_servers; do
    start_bench_server "$server" "$work/$server"
    for format in $formats; do
        echo "== $server: ToneMic to $format, 44100 Hz stereo, takes of ${short} s and" \
            "${long} s, backend ${VOSPA_AUDIO_BACKEND:-auto}"
        : >"$work/steady.txt"
        for round in $(seq "$rounds"); do
            declare -A cpu=() rss=()
            for mode in $modes; do
                for len in "$short" "$long"; do
                    program "$mode" "$len"
                    cpu[$mode$len]=$program_cpu
                    rss[$mode$len]=$program_rss
                done
            done
            for len in "$short" "$long"; do
                ffmpeg_take "$len"
                cpu[ffmpeg$len]=$ffmpeg_cpu
                rss[ffmpeg$len]=$ffmpeg_rss
            done
            # Per recorded minute: the long take's extra CPU over the short one's, scaled to 60 s.
            for who in $modes ffmpeg; do
                per_min=$(awk -v a="${cpu[$who$long]}" -v b="${cpu[$who$short]}" -v d=$((long - short)) \
                    'BEGIN {printf "%.3f", (a - b) * 60 / d}')
                echo "$who $per_min ${cpu[$who$short]} ${rss[$who$long]}" >>"$work/steady.txt"
                echo "$server $format round $round $who: steady cpu $per_min s per recorded minute," \
                    "${short} s take ${cpu[$who$short]} s, max RSS $((${rss[$who$long]} / 1024)) MB"
            done
        done
        echo "-- $server, $format, medians of $rounds round(s):"
        for who in ffmpeg $modes; do
            m_steady=$(awk -v w=$who '$1 == w {print $2}' "$work/steady.txt" | median)
            m_short=$(awk -v w=$who '$1 == w {print $3}' "$work/steady.txt" | median)
            m_rss=$(awk -v w=$who '$1 == w {print $4}' "$work/steady.txt" | median)
            printf -v "steady_$who" '%s' "$m_steady"
            printf -v "rss_$who" '%s' "$m_rss"
            printf '%-10s steady %6.3f s CPU per recorded minute, %s s take %6.2f s CPU, max RSS %5.1f MB\n' \
                "$who" "$m_steady" "$short" "$m_short" "$(awk -v r="$m_rss" 'BEGIN {print r / 1024}')"
        done
        for who in $modes; do
            steady_var=steady_$who
            rss_var=rss_$who
            echo "$server $format ratio to ffmpeg, window $who: steady CPU per recorded minute" \
                "$(ratio "${!steady_var}" "$steady_ffmpeg"), max RSS $(ratio "${!rss_var}" "$rss_ffmpeg")"
        done
    done
    stop_bench_server
done
