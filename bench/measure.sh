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

# use_sound_server <folder>: starts the test sound server in <folder> unless PULSE_SERVER already
# names one, and sets sound_server_pid (empty when an existing server is used). The caller stops
# it with `scripts/sound-server.sh stop "$sound_server_pid"` in its exit trap.
use_sound_server() {
    sound_server_pid=""
    [[ -n "${PULSE_SERVER:-}" ]] && return 0
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    eval "$("$here/scripts/sound-server.sh" start "$1")"
    sound_server_pid=$VOSPA_PA_PID
    export PULSE_SERVER
}
