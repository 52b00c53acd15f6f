#!/usr/bin/env bash
# Soak run: builds rovav-soak (and dur207-sim) in build-soak and runs the
# viewer offscreen against the faulty simulator for the given minutes.
# Usage: scripts/soak.sh [MINUTES] [rovav-soak options: --faults LIST, --seed N, --no-rtu]
# Exit code: rovav-soak's (0 passed, 1 failed checks, 3/4 stopped on a hang
# or a runaway queue, 2 could not start).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ROVAV_SOAK_BUILD:-build-soak}
MINUTES=10
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    MINUTES=$1
    shift
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -Wno-dev >/dev/null
cmake --build "$BUILD_DIR" --target rovav-soak
QT_QPA_PLATFORM=offscreen exec "$BUILD_DIR/soak/rovav-soak" "$MINUTES" "$@"
