#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${KESTREL_BUILD_DIR:-$root/build}"
cd "$build"
# Tests never touch the real home folder: program data, desktop and XDG folders live in the build.
export KESTREL_PROGRAMDATA="$build/testhome/programdata" KESTREL_DESKTOP="$build/testhome/desktop"
export XDG_DATA_HOME="$build/testhome/data" XDG_CONFIG_HOME="$build/testhome/config"
mkdir -p "$KESTREL_PROGRAMDATA" "$KESTREL_DESKTOP"
ctest --output-on-failure -j"$(nproc)" --timeout 600
