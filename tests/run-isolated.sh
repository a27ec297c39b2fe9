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
"$@"
status=$?
chmod -R u+w "$root" 2>/dev/null
rm -rf "$root"
exit $status
