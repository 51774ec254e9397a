#!/usr/bin/env bash
# Prepares what the path, directory and drive tests run on: a Wine prefix of
# their own whose HOME lies inside the build folder (so the user's special
# folders never point at the machine's home), three extra drives of other
# kinds, and the directory-link fixture, which only the Linux side can make.
# Usage: make-test-prefix.sh <folder for the prefix, home and fixtures>
set -euo pipefail
base="$1"
prefix="$base/prefix"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$base/home" \
       WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$HOME"

if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    # Drives of three more kinds: a CD-ROM, a network drive and a removable one.
    for drive in e:cdrom n:network r:floppy; do
        letter="${drive%%:*}"
        kind="${drive#*:}"
        mkdir -p "$base/drives/$kind"
        ln -sfn "$base/drives/$kind" "$prefix/dosdevices/$letter:"
        wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d "$kind" /f >/dev/null 2>&1
    done
    wineserver -w
fi

# A directory link inside a tree, pointing at a folder outside it that must
# survive the tree's removal.
fixtures="$base/fixtures"
rm -rf "$fixtures/tree"
mkdir -p "$fixtures/tree/sub" "$fixtures/target"
echo keep > "$fixtures/target/keep.txt"
echo gone > "$fixtures/tree/sub/gone.txt"
ln -s "$fixtures/target" "$fixtures/tree/link"
