#!/usr/bin/env bash
# Runs one test command with a private HOME and XDG folders, so no test reads or writes the
# user's own settings, history or Music folder. The sound server is reached through
# PULSE_SERVER, which the test script exports, so it survives the change of XDG_RUNTIME_DIR.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/vospa-test.XXXXXX") || exit 1
export HOME="$root/home"
export XDG_DATA_HOME="$root/home/.local/share"
export XDG_CONFIG_HOME="$root/home/.config"
export XDG_CACHE_HOME="$root/home/.cache"
export XDG_RUNTIME_DIR="$root/runtime"
export VOSPA_TEST_ROOT="$root"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# The program speaks English in every test, whatever the developer's language; a test of the
# translations names the language it wants in VOSPA_TEST_LANGUAGE (a value for LANGUAGE).
export LANGUAGE="${VOSPA_TEST_LANGUAGE:-}"
export LC_ALL=C.UTF-8
mkdir -p "$HOME/Music" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
"$@" > >(tee "$root/stdout.log") 2> >(tee "$root/stderr.log" >&2)
status=$?
# libpulse's mainloop sometimes aborts while Qt Multimedia's PulseAudio client is torn down at
# process exit ("Assertion 'm->io_events_please_scan == 0' failed"), after every test has passed
# and printed its result. That one abort, and only after a clean gtest summary, is not a failure.
if [[ $status -eq 134 ]]; then
    sleep 0.3  # let the copies of the output finish
    if grep -q "io_events_please_scan == 0" "$root/stderr.log" 2>/dev/null &&
        grep -q '^\[  PASSED  \]' "$root/stdout.log" 2>/dev/null &&
        ! grep -q '^\[  FAILED  \]' "$root/stdout.log" 2>/dev/null; then
        echo "run-isolated: all tests passed; ignoring libpulse's abort at process exit" >&2
        status=0
    fi
fi
chmod -R u+w "$root" 2>/dev/null
rm -rf "$root"
exit $status
