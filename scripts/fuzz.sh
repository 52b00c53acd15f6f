#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# a bounded time on a copy of its seed corpus (fuzz/corpus/<target>).
#   scripts/fuzz.sh                 every target, ROVAV_FUZZ_SECONDS each (default 20)
#   scripts/fuzz.sh fuzz_storage    one target
#   ROVAV_FUZZ_SECONDS=3600 scripts/fuzz.sh fuzz_fwp     the long run of one target
# New inputs found go to build-fuzz/corpus/<target>; a crash leaves its input
# as build-fuzz/<target>-crash-* and fails the script. Turn each crash into a test in
# tests/hardening and, if small, a file in the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${ROVAV_FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -Wno-dev \
    -DROVAV_SANITIZE=address,undefined -DROVAV_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/fuzz_*.cpp; do
        t=$(basename "$f" .cpp)
        [ -x "build-fuzz/fuzz/$t" ] && targets+=("$t")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
    work="build-fuzz/corpus/$t"
    mkdir -p "$work"
    [ -d "fuzz/corpus/$t" ] && cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
    dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="$ROOT/fuzz/$t.dict")
    log="build-fuzz/$t.log"
    echo "-- $t for ${SECONDS_EACH}s"
    rc=0
    (cd build-fuzz && "fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$ROOT/build-fuzz/$t-" "${dict[@]}" \
        "corpus/$t") >"$log" 2>&1 || rc=$?
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | sed 's/^/   /' || true
    if [ $rc -ne 0 ]; then
        tail -n 60 "$log"
        echo "!! $t found a failing input (see $log)" >&2
        status=1
    fi
done
exit $status
