#!/usr/bin/env bash
# Runs a copy of the module path probe from a folder more than 300
# characters deep (with a character outside ASCII in it) and checks that
# the path it reports is its whole path. Wine starts such a program only
# from the Linux side, so this check is a script and not a test inside the
# test program.
# Usage: check-long-module-path.sh <module_path_probe.exe> <test folder base>
set -euo pipefail
probe="$1"
base="$2"
deep="$base/long-module-path"
for part in a b c d; do
    deep="$deep/$(printf "$part%.0s" $(seq 80))é"
done
rm -rf "$base/long-module-path"
mkdir -p "$deep"
cp "$probe" "$deep/probe.exe"

expected="Z:$(printf '%s' "$deep/probe.exe" | tr '/' '\\')"
actual="$(WINEPREFIX="$base/prefix" HOME="$base/home" WINEARCH=win32 WINEDEBUG=-all \
          WINEDLLOVERRIDES="mscoree=;mshtml=" wine "$deep/probe.exe")"
rm -rf "$base/long-module-path"
if [ "${#expected}" -lt 300 ]; then
    echo "the folder is not deep enough: ${#expected} characters"
    exit 1
fi
if [ "$actual" != "$expected" ]; then
    printf 'expected %s\nactual   %s\n' "$expected" "$actual"
    exit 1
fi
echo "whole path of ${#expected} characters"
