#!/usr/bin/env bash
# Builds the Debian package rovav_<version>_amd64.deb in the normal build
# folder (build/ unless given) instead of compiling everything again: it
# configures that build for installation under /usr as a packaged program
# (ROVAV_PACKAGED: only one file depends on it), brings it up to date and
# runs cpack there. Depends is computed by dpkg-shlibdeps.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    echo "package.sh: no build in $BUILD_DIR; run scripts/setup.sh first" >&2
    exit 1
fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_INSTALL_PREFIX=/usr -DROVAV_PACKAGED=ON >/dev/null
cmake --build "$BUILD_DIR"
rm -f "$BUILD_DIR"/rovav_*_amd64.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/rovav_*_amd64.deb
