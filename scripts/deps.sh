#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs.
# Idempotent: when everything is present it installs nothing and does not touch apt.
set -euo pipefail

build_pkgs=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-multimedia-dev qt6-qpa-plugins libqt6sql6-sqlite
    libavcodec-dev libavformat-dev libswresample-dev libavutil-dev
    libsimpleini-dev
    libpulse-dev
    libmp3lame-dev libvorbis-dev libogg-dev libflac-dev
)
test_pkgs=(
    googletest libgtest-dev
    pulseaudio pulseaudio-utils
    pipewire pipewire-pulse wireplumber
    ffmpeg sqlite3 procps time
    desktop-file-utils appstream
    # Qt's own texts in German, French and Spanish, which the translation tests check.
    qt6-translations-l10n
    dbus
    # The accessibility test: the real window on a virtual display, read over AT-SPI.
    xvfb xdotool at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
# Building the Debian package (scripts/package.sh) and checking it.
package_pkgs=(dpkg-dev lintian gzip)
screenshot_pkgs=(xvfb x11-utils imagemagick xdotool trayer dunst libnotify-bin)

wanted=("${build_pkgs[@]}")
for extra in "$@"; do
    case "$extra" in
        test) wanted+=("${test_pkgs[@]}") ;;
        screenshot) wanted+=("${screenshot_pkgs[@]}") ;;
        package) wanted+=("${package_pkgs[@]}") ;;
        *) echo "deps.sh: unknown package set '$extra'" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "deps.sh: these packages are missing and installing them needs root" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
