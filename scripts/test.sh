#!/usr/bin/env bash
# Builds and runs every test twice: in a normal build and under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests of the threaded parts (the frame ring, the recording
# engine and its capture, the recording controller, the history's thread, the settings writer) a
# third time under ThreadSanitizer. Starts a private
# PulseAudio for the audio tests and stops it on exit; the audio tests of the normal build run a
# second time against a private PipeWire (scripts/pipewire/). Last, builds the Debian package and
# runs lintian on it (scripts/package.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test

"$here/scripts/build.sh" "$here/build-tests"
"$here/scripts/build.sh" "$here/build-asan" -DVOSPA_SANITIZE=ON -DVOSPA_BUILD_BENCH=OFF

work=$(mktemp -d /tmp/vospa-sound.XXXXXX)
pa_pid=""
pw_pids=""
cleanup() {
    [[ -n "$pw_pids" ]] && "$here/scripts/pipewire/pw-sound-server.sh" stop "$pw_pids" "$work/pipewire"
    # A test restarts the server, which then runs under a new PID: its pid file names it.
    [[ -f "$work/runtime/pulse/pid" ]] && pa_pid=$(cat "$work/runtime/pulse/pid")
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

echo "== audio tests (normal build) on PipeWire"
# Most desktops serve the PulseAudio client API through PipeWire's pipewire-pulse, which differs
# in timing, device events and stream handling. The engine's Qt Multimedia copies ("qt.*") are
# left out here: that path does not reach the server differently, and the run stays short.
pa_server=$PULSE_SERVER
# Its 440 Hz tone is played by a helper of the normal build (tests/tools); the tests that restart
# pipewire-pulse start it again through the same variable.
export VOSPA_TONE_PLAYER="$here/build-tests/tests/tools/tone_player"
if pw_env=$("$here/scripts/pipewire/pw-sound-server.sh" start "$work/pipewire"); then
    eval "$pw_env"
    pw_pids=$VOSPA_PW_PIDS
    ctest --test-dir "$here/build-tests" --output-on-failure -L audio -E '^qt\.' || status=1
    "$here/scripts/pipewire/pw-sound-server.sh" stop "$pw_pids" "$work/pipewire"
    pw_pids=""
else
    status=1
fi
# Back to the private PulseAudio for the rest.
export PULSE_SERVER=$pa_server

echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
# Tests too long to run under a sanitizer skip themselves when VOSPA_SKIP_HUGE is set.
export VOSPA_SKIP_HUGE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The engine tests' second run on the Qt Multimedia backend ("qt.*") is left to the normal and
# the ThreadSanitizer runs, to keep this one short.
ctest --test-dir "$here/build-asan" --output-on-failure -j 2 -E '^qt\.' || status=1

echo "== tests (ThreadSanitizer: frame ring, engine, capture, mix, controller, history, settings)"
# Only the tests whose code shares data between threads, to keep this run short.
tsan="$here/build-tsan"
if [[ ! -f "$tsan/build.ninja" ]]; then
    cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSPA_TSAN=ON \
        -DVOSPA_BUILD_BENCH=OFF -DVOSPA_TEST_AREAS="audio;app;history" >/dev/null
fi
tsan_targets=(thread_wake_test engine_ring_test encoder_wakes_test engine_devices_test engine_faults_test engine_drops_test
    engine_preview_test engine_capture_test mix_test history_service_test)
# The PulseAudio backend's own tests, where that backend is built, and the controller's and the
# settings writer's, where the app's tests are.
for target in engine_pulse_test capture_pulse_test engine_stall_test engine_mix_test \
    controller_tests settings_saver_tests detached_tasks_test; do
    if cmake --build "$tsan" --target help | grep -q "^$target:"; then
        tsan_targets+=("$target")
    fi
done
# Here the clients talk to the server over its socket only, without the memory they would share
# with it: the checker takes libpulse's copies through that shared ring for races, and GCC 12's
# checker crashes (a failed CHECK in its report code) while describing them, before its
# suppressions are consulted.
printf 'enable-shm = no\nenable-memfd = no\n' >"$work/tsan-client.conf"
if cmake --build "$tsan" -j "$(nproc)" --target "${tsan_targets[@]}"; then
    # Targets left unbuilt register a placeholder test named <target>_NOT_BUILT: skip those.
    # die_after_fork=0: the tests start pactl and child processes from a threaded process.
    PULSE_CLIENTCONFIG="$work/tsan-client.conf" \
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$here/tests/tsan.supp" \
        ctest --test-dir "$tsan" --output-on-failure -j 2 -E '_NOT_BUILT$' ||
        status=1
else
    status=1
fi

echo "== Debian package (release build, checked by lintian)"
"$here/scripts/package.sh" || status=1

exit $status
