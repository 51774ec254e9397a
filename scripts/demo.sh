#!/usr/bin/env bash
# Builds everything with the shipping toolchain (toolchains.sh), then loads
# the plug-in into the reference host twice: once started early in the
# framework's phases (it registers its hooks and acts when the application is
# ready) and once started late (it acts at once). plughost runs in the bin
# folder and names the plug-in by a relative path, which it makes absolute
# itself before loading.
set -euo pipefail
source "$(dirname "$0")/toolchains.sh"
build="$(build_folder "$SHIPPING_TOOLCHAIN")"

bash "$root/scripts/build.sh" "$SHIPPING_TOOLCHAIN"

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree=;mshtml="
cd "$build/bin"

echo "== plug-in started early (phase 1) =="
wine plughost.exe --phase 1 DebugUnlock.dll
echo
echo "== plug-in started late (phase 4) =="
wine plughost.exe --phase 4 DebugUnlock.dll
echo
echo "== a crash after the plug-in started: the kit's crash reporter writes and shows its report =="
# The process ends with the access violation's code; the demo goes on.
wine plughost.exe --crash --report-folder 'crash-reports' DebugUnlock.dll || true
