#!/usr/bin/env bash
# The one test command (README, CI):
#   1. builds everything (Release) and runs every test through CTest;
#   2. builds the concurrency tests (CTest label "concurrency") with ThreadSanitizer in build-tsan
#      and runs them: any ThreadSanitizer report fails the test that raised it;
#   3. builds the fuzz targets (clang, libFuzzer, ASan+UBSan) in build-fuzz and runs each one for
#      KESTREL_FUZZ_SECONDS (default 20) on its corpus: a crash, leak or sanitizer report fails.
# Steps 2 and 3 build only their own targets (basictools, ziptool, the render tool's readers and
# three JUCE modules): a few minutes on a cold cache.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${KESTREL_BUILD_DIR:-$root/build}"
export CCACHE_SLOPPINESS=time_macros

# Tests never touch the real home folder: program data, desktop and XDG folders live in the build.
use_test_home() {
    export KESTREL_PROGRAMDATA="$1/testhome/programdata" KESTREL_DESKTOP="$1/testhome/desktop"
    export XDG_DATA_HOME="$1/testhome/data" XDG_CONFIG_HOME="$1/testhome/config"
    mkdir -p "$KESTREL_PROGRAMDATA" "$KESTREL_DESKTOP"
}

use_test_home "$build"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)

echo "test: concurrency tests under ThreadSanitizer"
tsan="${KESTREL_TSAN_BUILD_DIR:-$root/build-tsan}"
(cd "$root" && cmake --preset tsan -B "$tsan" >/dev/null)
cmake --build "$tsan" --target concurrency_tests -j"$(nproc)"
use_test_home "$tsan"
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest -L concurrency --no-tests=error --output-on-failure -j"$(nproc)" --timeout 600)

echo "test: fuzz targets, ${KESTREL_FUZZ_SECONDS:-20} s each"
"$root/scripts/fuzz.sh" "${KESTREL_FUZZ_SECONDS:-20}"
