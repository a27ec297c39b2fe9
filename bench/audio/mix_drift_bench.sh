#!/usr/bin/env bash
# Two inputs whose clocks differ by 0.1 % recorded mixed for ten minutes: each plays a click at
# every whole second of real time on its own channel, and the take shows how far apart the two
# sides' clicks landed at the start and at the end (uncorrected they would drift 1 ms a second,
# 600 ms at the end). The inputs are made up in real time by the test's own capture sources.
#   bench/audio/mix_drift_bench.sh [build dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-tests}
seconds=${2:-600}
test="$build/tests/audio/mix_test"
[[ -x "$test" ]] || { echo "$test not found: build the tests first (scripts/test.sh)" >&2; exit 2; }
home=$(mktemp -d /tmp/vospa-drift.XXXXXX)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen VOSPA_MIX_SECONDS=$seconds \
    "$test" --gtest_filter='MixedTake.BothSidesAreThereThroughoutOnOneTimeLine' |
    grep -E '^mix drift|OK|FAILED|Failure' 
