#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest, then again
# under the sanitizers and the fuzzers:
#   build       the normal build and the whole suite
#   package     the Debian package from that build, and its checks
#   build-asan  the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   build-nogui the core and the command-line programs alone (ROVAV_BUILD_GUI=OFF)
#   build-tsan  the tests labelled "threads" under ThreadSanitizer
#   build-fuzz  every libFuzzer target for ROVAV_FUZZ_SECONDS (default 20 s) each
# ROVAV_TEST_STAGES picks the stages to run; the default, all six, is what
# CI runs (e.g. ROVAV_TEST_STAGES=normal for a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
STAGES=${ROVAV_TEST_STAGES:-normal package nogui asan tsan fuzz}
has_stage() { [[ " $STAGES " == *" $1 "* ]]; }
stamp() { echo "== $(date -u +%H:%M:%S) $*"; }

if has_stage normal; then
    stamp "normal build and tests"
    scripts/setup.sh build
    ctest --test-dir build --output-on-failure -j2
fi

if has_stage package; then
    stamp "Debian package and its checks"
    scripts/package.sh build
    scripts/check-package.sh build
fi

if has_stage nogui; then
    # The core builds without a widget: configure with the GUI switched off
    # and build what remains (libraries, rovav-cli, dur207-sim, core tests).
    # With ccache the objects are shared between runs (and with a normal
    # build that uses it): the build directory is left out of the hash.
    stamp "build without the GUI"
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B build-nogui -G Ninja -Wno-dev -DROVAV_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
    CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1 cmake --build build-nogui
    if ninja -C build-nogui -t targets all 2>/dev/null | grep -E '^(rovav|rovav_gui|tst_[a-z_]*gui):' >&2; then
        echo "!! widget targets in the build without the GUI" >&2
        exit 1
    fi
fi

if has_stage asan; then
    stamp "ASan+UBSan build"
    cmake -S . -B build-asan -G Ninja -Wno-dev -DROVAV_SANITIZE=address,undefined >/dev/null
    cmake --build build-asan
    stamp "ASan+UBSan tests"
    # Leaks are reported; the suppression file lists what outside libraries
    # keep until exit. Every UB report fails its test.
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
    LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure -j2
fi

# The tests whose code runs on more than one thread carry the ctest label
# "threads" (rovav_add_test ... LABEL ... threads); tests_threads builds them.
if has_stage tsan; then
    stamp "TSan build"
    cmake -S . -B build-tsan -G Ninja -Wno-dev -DROVAV_SANITIZE=thread >/dev/null
    cmake --build build-tsan --target tests_threads
    stamp "TSan tests"
    TSAN_OPTIONS="suppressions=$ROOT/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
        ctest --test-dir build-tsan --output-on-failure -j2 -L threads --no-tests=error
fi

if has_stage fuzz; then
    stamp "fuzz targets"
    ROVAV_FUZZ_SECONDS=${ROVAV_FUZZ_SECONDS:-20} scripts/fuzz.sh
fi
stamp "done"
