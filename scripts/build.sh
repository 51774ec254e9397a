#!/usr/bin/env bash
# Prepares the Wine prefix that the build's steps, the tests and the demo run
# in, then configures and builds everything with one toolchain (gcc or clang,
# see toolchains.sh) into its build folder.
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

# The first Wine start creates the prefix; do it once here, before the build,
# whose post-link steps run Wine side by side (build identifiers), and before
# the tests, which do too.
if [ ! -f "$build/wineprefix/system.reg" ]; then
    WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX="$build/wineprefix" wineserver -w || true
fi

cmake --build "$build" -j "$(nproc)"
