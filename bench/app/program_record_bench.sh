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
# VOSPA_BENCH_DISPLAY=:N shows the window on that X display (xcb, e.g. an Xvfb) instead of
# offscreen. Each take also reports the CPU of the program's threads (from /proc, in ns), printed
# per recorded second of the window's own thread ("gui"), the encoder and the capture, beside a
# bare Qt window repainting a small meter 20 times a second on the same display
# (bench/app/bare_window_probe).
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
export VOSPA_CHILD_QUIET=1
if [[ -n "${VOSPA_BENCH_DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=xcb DISPLAY=$VOSPA_BENCH_DISPLAY
else
    export QT_QPA_PLATFORM=offscreen
fi
bare="$build/bench/app/bare_window_probe"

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
        XDG_RUNTIME_DIR="$work/home" VOSPA_THREAD_TIMES="$work/threads.txt" \
        measure program "$2" timeout -s TERM "$2" "$child" "$work/data" "$work/rec" \
        "$(format_index "$format")"
    # CPU ms of the window's thread, the encoder, the capture, and all the others.
    read -r program_gui program_encoder program_capture program_others < <(awk '
        $1 == "gui" {g += $2; next} $1 == "vospa-encoder" {e += $2; next}
        $1 == "vospa-capture" {c += $2; next} {o += $2}
        END {printf "%.1f %.1f %.1f %.1f\n", g, e, c, o}' "$work/threads.txt")
    printf '%-14s file %s s (%s)\n' program "$(ffprobe -v error -show_entries \
        format=duration -of csv=p=0 "$(ls "$work/rec"/*."$format")")" "$1"
}
ffmpeg_take() {
    # shellcheck disable=SC2046 # the options are words
    measure ffmpeg "$1" ffmpeg -nostdin -hide_banner -loglevel error -f pulse \
        -sample_rate 44100 -channels 2 -i mic $(ffmpeg_codec "$format") -t "$1" \
        -y "$work/ffmpeg.$format"
}
# bare_take <seconds>: sets bare_gui, the bare window's thread CPU in ms (0 without the probe).
bare_take() {
    bare_gui=0
    [[ -x "$bare" ]] || return 0
    bare_gui=$(XDG_RUNTIME_DIR="$work/home" "$bare" "$1" 2>/dev/null | awk '$1 == "gui" {print $2}')
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

for server in $bench_servers; do
    start_bench_server "$server" "$work/$server"
    for format in $formats; do
        echo "== $server: ToneMic to $format, 44100 Hz stereo, takes of ${short} s and" \
            "${long} s, backend ${VOSPA_AUDIO_BACKEND:-auto}"
        : >"$work/steady.txt"
        for round in $(seq "$rounds"); do
            declare -A cpu=() rss=() thr=()
            for mode in $modes; do
                for len in "$short" "$long"; do
                    program "$mode" "$len"
                    cpu[$mode$len]=$program_cpu
                    rss[$mode$len]=$program_rss
                    thr[$mode$len]="$program_gui $program_encoder $program_capture $program_others"
                done
            done
            # The bare window's figure depends on the display only: once per server and format.
            if ((round == 1)); then
                bare_take "$short"
                bare_short=$bare_gui
                bare_take "$long"
                bare_per_s=$(awk -v a="$bare_gui" -v b="$bare_short" -v d=$((long - short)) \
                    'BEGIN {printf "%.2f", (a - b) / d}')
                echo "bare 0 0 0 $bare_per_s" >>"$work/threads-$server-$format.txt"
            fi
            for mode in $modes; do
                # ms of CPU per recorded second, by thread: the long take's over the short one's.
                read -r g e c o < <(awk -v a="${thr[$mode$long]}" -v b="${thr[$mode$short]}" \
                    -v d=$((long - short)) 'BEGIN {
                        split(a, x, " "); split(b, y, " ")
                        printf "%.2f %.2f %.2f %.2f\n", (x[1] - y[1]) / d, (x[2] - y[2]) / d,
                            (x[3] - y[3]) / d, (x[4] - y[4]) / d}')
                echo "$mode $g $e $c $o" >>"$work/threads-$server-$format.txt"
                echo "$server $format round $round $mode: ms CPU per recorded second: window's" \
                    "thread $g (bare window $bare_per_s), encoder $e, capture $c, others $o"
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
        for who in $modes bare; do
            awk -v w=$who '$1 == w' "$work/threads-$server-$format.txt" >"$work/t.txt"
            [[ -s "$work/t.txt" ]] || continue
            if [[ $who == bare ]]; then
                printf '%-10s window thread %5.2f ms CPU per second (a Qt window repainting a meter 20 times a second)\n' \
                    bare "$(awk '{print $5}' "$work/t.txt" | median)"
            else
                printf '%-10s ms CPU per recorded second: window thread %5.2f, encoder %5.2f, capture %5.2f, others %5.2f\n' \
                    "$who" "$(awk '{print $2}' "$work/t.txt" | median)" "$(awk '{print $3}' "$work/t.txt" | median)" \
                    "$(awk '{print $4}' "$work/t.txt" | median)" "$(awk '{print $5}' "$work/t.txt" | median)"
            fi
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
