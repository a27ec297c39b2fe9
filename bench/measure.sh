# Shared by the benchmark scripts: source it, then call
#   measure <label> <seconds of audio> <command...>
# which runs the command under /usr/bin/time -v, prints CPU seconds, share of one core and peak
# memory on one line, and sets <label>_cpu and <label>_rss (kB) for the caller.
measure() {
    local label=$1 seconds=$2
    shift 2
    local tmp
    tmp=$(mktemp -d /tmp/vospa-measure.XXXXXX)
    if ! /usr/bin/time -v -o "$tmp/time.txt" "$@" >"$tmp/out.txt" 2>&1; then
        if ! grep -q 'Exit status: 124' "$tmp/time.txt"; then  # 124: stopped by timeout, as asked
            echo "$label failed:" >&2
            cat "$tmp/out.txt" "$tmp/time.txt" >&2
            rm -rf "$tmp"
            return 1
        fi
    fi
    local user sys rss cpu
    user=$(awk -F': ' '/User time/ {print $2}' "$tmp/time.txt")
    sys=$(awk -F': ' '/System time/ {print $2}' "$tmp/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time.txt")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
    awk -v l="$label" -v c="$cpu" -v u="$user" -v s="$sys" -v secs="$seconds" -v r="$rss" \
        'BEGIN {printf "%-14s cpu %6.2f s (user %s, sys %s) = %5.2f %% of one core, max RSS %6.1f MB\n",
                l, c, u, s, 100 * c / secs, r / 1024}'
    printf -v "${label//-/_}_cpu" '%s' "$cpu"
    printf -v "${label//-/_}_rss" '%s' "$rss"
    rm -rf "$tmp"
}

# ratio <a> <b>: a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# The live benchmarks run on each private sound server in turn: PulseAudio (scripts/sound-server.sh)
# and PipeWire with pipewire-pulse (scripts/pipewire/). VOSPA_BENCH_SERVERS narrows the list, or
# adds "pulseaudio-realistic": the test PulseAudio with 200 ms loopbacks instead of 20 ms, so that
# a capture gets about 30 packets a second, as from a real microphone, instead of 450.
bench_servers=${VOSPA_BENCH_SERVERS:-pulseaudio pipewire}
bench_server_pids=""
bench_server_kind=""

# start_bench_server <pulseaudio|pipewire> <folder>: starts that server in <folder> and exports
# PULSE_SERVER for it. The caller's exit trap calls stop_bench_server.
start_bench_server() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    bench_server_kind=$1
    case "$1" in
        pulseaudio)
            eval "$(env -u PULSE_SERVER "$root/scripts/sound-server.sh" start "$2")"
            bench_server_pids=$VOSPA_PA_PID
            ;;
        pulseaudio-realistic)
            mkdir -p "$2"
            sed 's/latency_msec=20/latency_msec=200/' "$root/scripts/test-sound-server.pa" \
                >"$2/realistic.pa"
            eval "$(env -u PULSE_SERVER VOSPA_SOUND_SERVER_CONFIG="$2/realistic.pa" \
                "$root/scripts/sound-server.sh" start "$2")"
            bench_server_pids=$VOSPA_PA_PID
            ;;
        pipewire)
            eval "$(env -u PULSE_SERVER "$root/scripts/pipewire/pw-sound-server.sh" start "$2")"
            bench_server_pids=$VOSPA_PW_PIDS
            sleep 1  # the tone client needs a moment before capture is steady
            ;;
        *)
            echo "unknown sound server $1" >&2
            return 2
            ;;
    esac
    bench_server_dir=$2
    export PULSE_SERVER
}

# stop_bench_server: stops the server start_bench_server started, if any.
stop_bench_server() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    [[ -n "$bench_server_pids" ]] || return 0
    case "$bench_server_kind" in
        pulseaudio | pulseaudio-realistic)
            # A restarted PulseAudio runs under a new PID: its pid file names it.
            [[ -f "$bench_server_dir/runtime/pulse/pid" ]] &&
                bench_server_pids=$(cat "$bench_server_dir/runtime/pulse/pid")
            "$root/scripts/sound-server.sh" stop "$bench_server_pids"
            ;;
        pipewire)
            "$root/scripts/pipewire/pw-sound-server.sh" stop "$bench_server_pids" \
                "$bench_server_dir"
            ;;
    esac
    bench_server_pids=""
    unset PULSE_SERVER
}
