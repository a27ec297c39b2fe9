#!/usr/bin/env bash
# Shows the window on a virtual display and saves a picture of it.
#   scripts/screenshot.sh [out.png] [page] [skin] [collapse]
#     page: Recent | Settings | About (default About, the page the window opens on)
#     skin: 0 Purple .. 4 Yellow; collapse: 0 or 1
# Runs with a private HOME so the user's settings and history are not touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/screenshots/window.png}")
page=${2:-About}
skin=${3:-0}
collapse=${4:-0}
"$here/scripts/deps.sh" screenshot
"$here/scripts/build.sh" "$here/build" >/dev/null

home=$(mktemp -d /tmp/vospa-shot.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
data="$home/.local/share/Quorvel/VospaAudioRecorder"
mkdir -p "$data" "$home/Music"
printf '[Form]\nLeft=0\nTop=0\n[SKIN]\nid=%s\n[FORMSIZE]\ncollapse=%s\n' "$skin" "$collapse" >"$data/Data.ini"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb VOSPA_START_PAGE="$page" \
    "$here/build/app/vospa-recorder" >/dev/null 2>&1 &
app_pid=$!
geometry=""
for _ in $(seq 50); do
    info=$(DISPLAY=$display xwininfo -name "Vospa Audio Recorder" 2>/dev/null || true)
    if grep -q IsViewable <<<"$info"; then
        geometry=$(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                        /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}' <<<"$info")
        break
    fi
    sleep 0.2
done
[[ -n "$geometry" ]] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
sleep 1.5  # let the clock tick once
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window root -crop "$geometry" +repage "$out"
echo "$out"
