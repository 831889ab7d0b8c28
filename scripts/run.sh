#!/usr/bin/env bash
# Builds everything and renders a short demo phrase (chords under a melody) through the instrument
# with the demo patch into build/demo.wav. Extra arguments go to the render tool instead.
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
# C, A minor, F, G, C with a melody on top: START:NOTE:VELOCITY:LENGTH (seconds).
chords="0:48:90:0.95,0:55:80:0.95,0:60:80:0.95,0:64:80:0.95,1:45:90:0.95,1:52:80:0.95,1:57:80:0.95,1:60:80:0.95,\
2:41:90:0.95,2:48:80:0.95,2:53:80:0.95,2:57:80:0.95,3:43:90:0.95,3:50:80:0.95,3:55:80:0.95,3:59:80:0.95,\
4:48:90:1.5,4:55:80:1.5,4:60:80:1.5,4:64:80:1.5"
melody="0:72:100:0.45,0.5:74:95:0.45,1:76:100:0.45,1.5:72:90:0.45,2:77:100:0.45,2.5:76:95:0.45,\
3:74:100:0.45,3.5:71:90:0.45,4:72:105:1.2"
exec "$render" --engine "$build/lib/kestrelProcessor.so" --patch "$root/tools/patches/demo.patch" \
    --notes "$chords,$melody" --seconds 7 --out "$build/demo.wav"
