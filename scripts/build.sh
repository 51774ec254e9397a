#!/usr/bin/env bash
# Configures and builds everything with one toolchain (gcc or clang, see
# toolchains.sh) into its build folder, and prepares the Wine prefix that the
# tests and the demo run in there.
#
#   bash scripts/build.sh gcc|clang
set -euo pipefail
source "$(dirname "$0")/toolchains.sh"
toolchain="${1:?usage: build.sh gcc|clang}"
build="$(build_folder "$toolchain")"
toolchain_file="$(toolchain_file "$toolchain")"

bash "$root/scripts/ensure-tools.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

# The first Wine start creates the prefix; do it once here rather than in
# several parallel test processes at the same time.
if [ ! -f "$build/wineprefix/system.reg" ]; then
    WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX="$build/wineprefix" wineserver -w || true
fi
