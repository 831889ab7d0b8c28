#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a fixed time on its committed corpus.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]      default: 20 seconds, every target in fuzz/corpus/
#
# New inputs go to a scratch corpus in the build folder (fuzz/corpus/ stays as committed). A crash,
# a leak, a time-out (10 s for one input) or any sanitizer report fails the run; the input is kept
# in build-fuzz/artifacts/ and belongs in fuzz/corpus/<target>/ as a regression case once fixed.
# KESTREL_FUZZ_JOBS bounds how many targets run at once (default: one per processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="${KESTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/setup.sh"
export CCACHE_SLOPPINESS=time_macros
cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
    for dir in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi
jobs="${KESTREL_FUZZ_JOBS:-$(nproc)}"
mkdir -p "$build/artifacts" "$build/fuzzlogs"

run_one() {
    local target="$1" dict=()
    [[ -f "$root/fuzz/dict/$target.dict" ]] && dict=(-dict="$root/fuzz/dict/$target.dict")
    mkdir -p "$build/corpus/$target"
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "${dict[@]}" -artifact_prefix="$build/artifacts/$target-" \
        "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/fuzzlogs/$target.log" 2>&1
}

pids=() names=() failed=()
for target in "${targets[@]}"; do
    [[ -x "$build/bin/fuzz_$target" ]] || { echo "fuzz: no target fuzz_$target" >&2; exit 2; }
    while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    run_one "$target" &
    pids+=($!) names+=("$target")
done
for i in "${!pids[@]}"; do
    target="${names[$i]}"
    if wait "${pids[$i]}"; then
        stats=$(grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
            "$build/fuzzlogs/$target.log" | sed 's/^stat:://' | tr '\n' ' ')
        echo "fuzz: $target clean ($stats)"
    else
        failed+=("$target")
        echo "fuzz: $target FAILED; log $build/fuzzlogs/$target.log" >&2
        grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$build/fuzzlogs/$target.log" | head -20 >&2 || true
    fi
done
((${#failed[@]} == 0)) || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }
