#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12), configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}

PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-charts-dev qt6-serialport-dev qt6-svg-dev libqt6svg6-dev
      libbz2-dev libmodbus-dev clang libclang-rt-14-dev
      socat python3 python3-pymodbus python3-serial mbpoll
      xvfb xauth fonts-dejavu-core
      postgresql libqt6sql6-sqlite libqt6sql6-psql
      qt6-httpserver-dev qt6-websockets-dev libmosquitto-dev mosquitto mosquitto-clients
      prometheus python3-prometheus-client python3-paho-mqtt openssl
      poppler-utils ccache
      libsqlite3-dev lintian desktop-file-utils appstream man-db dpkg-dev file bash-completion
      qt6-tools-dev qt6-l10n-tools)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# Through ccache where it is installed: the test command's build without the
# GUI then takes the core's objects from this build instead of compiling them
# again (the build directory is left out of the hash).
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -Wno-dev "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR"
