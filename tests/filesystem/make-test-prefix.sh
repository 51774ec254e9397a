#!/usr/bin/env bash
# Prepares what the path, directory and drive tests run on: a Wine prefix of
# their own whose HOME lies inside the build folder (so the user's special
# folders never point at the machine's home), three extra drives of other
# kinds, and the directory-link fixtures, which only the Linux side can make.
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

# A tree for the walks: a link to an ancestor, a link to a sibling met after
# the sibling itself, a link that leads nowhere, and a link out of the tree
# to a folder whose own link leads back into it.
walk="$fixtures/walk"
rm -rf "$walk"
mkdir -p "$walk/top/a" "$walk/top/b" "$walk/top/c" "$walk/outside"
echo a > "$walk/top/a/a.txt"
echo b > "$walk/top/b/b.txt"
echo o > "$walk/outside/o.txt"
ln -s .. "$walk/top/a/up"
ln -s ../b "$walk/top/c/tob"
ln -s ../missing "$walk/top/dangling"
ln -s ../outside "$walk/top/out"
ln -s ../top "$walk/outside/back"

# A scratch folder for the tests' own teardown, holding a link to a folder
# that must survive it.
teardown="$fixtures/teardown"
rm -rf "$teardown"
mkdir -p "$teardown/scratch/sub" "$teardown/kept"
echo keep > "$teardown/kept/keep.txt"
echo gone > "$teardown/scratch/sub/gone.txt"
ln -s ../kept "$teardown/scratch/link"
