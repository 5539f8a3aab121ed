#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and runs
# each one from its seed corpus in fuzz/corpus/<target>. New inputs go to a scratch folder, never
# into the repository; a crash leaves its input in build-fuzz/artifacts/.
#   scripts/fuzz.sh smoke [SECONDS]   every target for SECONDS (10), two at a time
#   scripts/fuzz.sh run TARGET ARGS   one target with libFuzzer's own options (e.g. -runs=10000000)
#   scripts/fuzz.sh long TARGET [RUNS] [WORKERS]
#                                     RUNS inputs (10^7) over WORKERS processes (4), then one line
#                                     of figures; the log is build-fuzz/scratch/TARGET.long.log
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
# FUZZ_BUILD=DIR runs the targets of another build with them in (the test script's sanitized
# build, which is clang's too); FUZZ_NO_BUILD=1 runs what is built, for several long runs
# started side by side.
build=${FUZZ_BUILD:-build-fuzz}
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVARRO_FUZZ=ON \
  -DBUILD_TESTING=OFF -DTEVARRO_BUILD_BENCH=OFF -DTEVARRO_BUILD_UI=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
fi
mkdir -p "$build/artifacts" "$build/scratch"

# A target may name libFuzzer options of its own in a comment line
# "// libFuzzer options: ..." of its source, with the reason beside it.
target_options() { sed -n 's|^// libFuzzer options: ||p' "fuzz/fuzz_$1.cpp"; }

run_one() {
  local target=$1; shift
  local scratch="$build/scratch/$target"
  mkdir -p "$scratch"
  # shellcheck disable=SC2046
  "$build/fuzz/fuzz_$target" $(target_options "$target") "$@" -artifact_prefix="$build/artifacts/$target-" \
    -print_final_stats=1 "$scratch" "fuzz/corpus/$target"
}

case "$mode" in
  smoke)
    seconds=${2:-10}
    targets=$(cd fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
    failed=0
    # Two at a time: CI machines may have only two cores.
    for target in $targets; do
      ( log="$build/scratch/$target.log"
        if run_one "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 >"$log" 2>&1; then
          echo "fuzz $target: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*') runs, no finding"
        else
          echo "fuzz $target: FAILED"; tail -40 "$log"; exit 1
        fi ) &
      while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || failed=1; done
    done
    while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
    [ "$failed" -eq 0 ] || { echo "A fuzz target found a fault (input in $build/artifacts/)."; exit 1; }
    echo "Fuzz smoke run: every target ran ${seconds} s without a finding."
    ;;
  run)
    target=${2:?target name}; shift 2
    run_one "$target" "$@"
    ;;
  long)
    target=${2:?target name}; runs=${3:-10000000}; workers=${4:-4}
    log="$build/scratch/$target.long.log"
    start=$(date +%s)
    status=0
    run_one "$target" -fork="$workers" -runs="$runs" -timeout=30 -rss_limit_mb=2048 >"$log" 2>&1 || status=$?
    seconds=$(( $(date +%s) - start ))
    # Fork mode's progress lines: "#RUNS: cov: C ft: F corp: N exec/s R oom/timeout/crash: a/b/c ...".
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
    executed=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
    cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
    ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
    corp=$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$last")
    faults=$(sed -E 's|.* oom/timeout/crash: ([0-9/]+).*|\1|' <<<"$last")
    echo "fuzz $target: ${executed:-0} runs in ${seconds} s on $workers workers" \
      "($(( ${executed:-0} / (seconds > 0 ? seconds : 1) ))/s), cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}," \
      "oom/timeout/crash ${faults:-?}, exit $status"
    exit "$status"
    ;;
  *) echo "usage: scripts/fuzz.sh smoke [SECONDS] | run TARGET [LIBFUZZER OPTIONS] | long TARGET [RUNS] [WORKERS]" >&2; exit 2 ;;
esac
