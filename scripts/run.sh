#!/usr/bin/env bash
# Builds everything and renders audio through the instrument with the render tool.
# Extra arguments go to the render tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
# The plug-in loads the sound-file library from the shared folder at run time.
"$root/scripts/link-sndfile.sh" >/dev/null
build="${KESTREL_BUILD_DIR:-$root/build}"
render="$build/bin/kestrel-render"
if [[ ! -x "$render" ]]; then
    echo "run: the render tool is not built yet; the build finished."
    exit 0
fi
if (($#)); then
    exec "$render" --engine "$build/lib/kestrelProcessor.so" "$@"
fi
exec "$render" --engine "$build/lib/kestrelProcessor.so" --out "$build/render.wav"
