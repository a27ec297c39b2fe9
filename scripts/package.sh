#!/usr/bin/env bash
# Builds the Debian package of the program in a release tree and checks it with lintian:
#   bash scripts/package.sh [build-dir]      (default: build-deb)
# The package lands in <build-dir>/deb/vospa-recorder_<version>_<arch>.deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$here/build-deb}")
"$here/scripts/deps.sh" package

# Debian's own hardening and optimisation flags, so the binary is built the way the
# distribution builds its packages (and lintian finds no unhardened code).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOSPA_BUILD_TESTS=OFF \
        -DVOSPA_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target vospa-recorder vospa_desktop_files

rm -f "$dir"/deb/*.deb
# CPack runs the install rules itself; the release tree has no tests to build.
cpack --config "$dir/CPackConfig.cmake" -B "$dir/deb" >/dev/null
deb=$(ls "$dir"/deb/*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Depends

# Errors fail the script; warnings are printed for a human to weigh.
lintian --fail-on error --tag-display-limit 0 "$deb"
