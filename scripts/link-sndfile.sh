#!/usr/bin/env bash
# Places the run-time sound-file library where the plug-in looks for it: a link named
# "libsndfile-2.so" in the "x64" folder of the shared folder, pointing at the system's libsndfile.
# The shared folder is <program data>/Norvane/Shared, the program-data root being
# $KESTREL_PROGRAMDATA, else $XDG_DATA_HOME, else ~/.local/share. Idempotent.
set -euo pipefail

root="${KESTREL_PROGRAMDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}"
target_dir="$root/Norvane/Shared/x64"

library=""
for candidate in "$(ldconfig -p 2>/dev/null | awk '/libsndfile\.so\.1 .*x86-64/ {print $NF; exit}')" \
                 /usr/lib/x86_64-linux-gnu/libsndfile.so.1 /usr/lib/libsndfile.so.1; do
    if [[ -n "$candidate" && -e "$candidate" ]]; then
        library="$candidate"
        break
    fi
done
if [[ -z "$library" ]]; then
    echo "link-sndfile: libsndfile.so.1 not found (install libsndfile1)" >&2
    exit 1
fi

mkdir -p "$target_dir"
ln -sfn "$library" "$target_dir/libsndfile-2.so"
echo "link-sndfile: $target_dir/libsndfile-2.so -> $library"
