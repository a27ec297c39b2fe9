#!/usr/bin/env bash
# Builds and runs every test twice: in a normal build and under AddressSanitizer and
# UndefinedBehaviorSanitizer. Starts a private PulseAudio for the audio tests and stops it on exit.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test

"$here/scripts/build.sh" "$here/build-tests"
"$here/scripts/build.sh" "$here/build-asan" -DVOSPA_SANITIZE=ON -DVOSPA_BUILD_BENCH=OFF

work=$(mktemp -d /tmp/vospa-sound.XXXXXX)
pa_pid=""
cleanup() {
    [[ -n "$pa_pid" ]] && "$here/scripts/sound-server.sh" stop "$pa_pid"
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$here/scripts/sound-server.sh" start "$work")"
pa_pid=$VOSPA_PA_PID
export PULSE_SERVER VOSPA_REQUIRE_AUDIO=1 QT_QPA_PLATFORM=offscreen

status=0
echo "== tests (normal build)"
ctest --test-dir "$here/build-tests" --output-on-failure -j 2 || status=1

echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$here/build-asan" --output-on-failure -j 2 || status=1

exit $status
