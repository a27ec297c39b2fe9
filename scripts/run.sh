#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" -DVOSPA_BUILD_TESTS=OFF -DVOSPA_BUILD_BENCH=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "vospa-recorder: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session, or see scripts/screenshot.sh for a virtual one." >&2
    exit 1
fi
exec "$here/build/app/vospa-recorder"
