#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest, then again
# under the sanitizers and the fuzzers:
#   build       the normal build and the whole suite
#   build-asan  the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   build-tsan  the Modbus master and profile loader tests under ThreadSanitizer
#   build-fuzz  every libFuzzer target for ROVAV_FUZZ_SECONDS (default 20 s) each
# ROVAV_TEST_STAGES picks the stages to run; the default, all four, is what
# CI runs (e.g. ROVAV_TEST_STAGES=normal for a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
STAGES=${ROVAV_TEST_STAGES:-normal asan tsan fuzz}
has_stage() { [[ " $STAGES " == *" $1 "* ]]; }
stamp() { echo "== $(date -u +%H:%M:%S) $*"; }

if has_stage normal; then
    stamp "normal build and tests"
    scripts/setup.sh build
    ctest --test-dir build --output-on-failure -j2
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

# The tests whose code runs on more than one thread: the Modbus worker and
# everything that waits on it (meter client, profile loader, simulator peers).
TSAN_TESTS=(tst_modbusclient tst_modbus_peer tst_dur207client tst_psloaddata tst_profileload
            tst_sim_client tst_sim_meterclient tst_fwupdate_sim tst_faults tst_clientbinding tst_zursession)
if has_stage tsan; then
    stamp "TSan build"
    cmake -S . -B build-tsan -G Ninja -Wno-dev -DROVAV_SANITIZE=thread >/dev/null
    # The list is read once: a `grep -q` on ninja's output would end the pipe
    # early, and under pipefail a listed test would count as missing.
    known=$(ninja -C build-tsan -t targets all 2>/dev/null)
    targets=()
    for t in "${TSAN_TESTS[@]}"; do
        if grep -q "^$t:" <<<"$known"; then
            targets+=("$t")
        else
            echo "!! $t is not a target of build-tsan" >&2
            exit 1
        fi
    done
    cmake --build build-tsan --target "${targets[@]}"
    stamp "TSan tests"
    regex="^($(IFS='|'; echo "${targets[*]}"))\$"
    TSAN_OPTIONS="suppressions=$ROOT/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
        ctest --test-dir build-tsan --output-on-failure -j2 -R "$regex"
fi

if has_stage fuzz; then
    stamp "fuzz targets"
    ROVAV_FUZZ_SECONDS=${ROVAV_FUZZ_SECONDS:-20} scripts/fuzz.sh
fi
stamp "done"
