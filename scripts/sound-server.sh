#!/usr/bin/env bash
# Starts or stops the private headless PulseAudio the tests record from and play into.
#   scripts/sound-server.sh start <dir>   prints "export PULSE_SERVER=...; export VOSPA_PA_PID=..."
#   scripts/sound-server.sh stop <pid>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case "${1:-}" in
start)
    dir=$2
    mkdir -p -m 700 "$dir/runtime"
    export XDG_RUNTIME_DIR="$dir/runtime"
    export HOME="$dir"
    log="$dir/pulse.log"
    : >"$log"
    pulseaudio -D -n -F "${VOSPA_SOUND_SERVER_CONFIG:-$here/test-sound-server.pa}" --exit-idle-time=-1 --disallow-exit \
        --log-target="file:$log" >&2
    for _ in $(seq 50); do [[ -S "$dir/runtime/pulse/native" ]] && break; sleep 0.1; done
    if grep -q '^E:' "$log" || [[ ! -S "$dir/runtime/pulse/native" ]]; then
        echo "sound-server.sh: PulseAudio failed to start:" >&2
        cat "$log" >&2
        exit 1
    fi
    pid=$(cat "$dir/runtime/pulse/pid")
    sleep 2  # the loopbacks need about two seconds before capture is smooth
    echo "export PULSE_SERVER=unix:$dir/runtime/pulse/native; export VOSPA_PA_PID=$pid"
    ;;
stop)
    pid=$2
    kill -TERM "$pid" 2>/dev/null || exit 0
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start <dir> | stop <pid>" >&2
    exit 2
    ;;
esac
