#!/usr/bin/env bash
# Runs a11y_test.py with the system's Python: pyatspi comes from Debian's python3-pyatspi and is
# not seen by a Python of another install that may come first on PATH.
set -u
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
if [[ ! -x $py ]]; then
    if [[ ${VOSPA_REQUIRE_AUDIO:-} == 1 ]]; then
        echo "FAIL setup: $py is missing (required, VOSPA_REQUIRE_AUDIO=1)"
        exit 1
    fi
    echo "SKIP: $py is missing"
    exit 77
fi
exec "$py" "$here/a11y_test.py" "$@"
