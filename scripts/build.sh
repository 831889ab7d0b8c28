#!/usr/bin/env bash
# Configures and builds the whole tree (Release) into ./build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="${KESTREL_BUILD_DIR:-$root/build}"
export CCACHE_SLOPPINESS=time_macros
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KESTREL_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$build" -j"$(nproc)"
