#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR) and prepares
# the Wine prefix that the tests and the demo run in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/ensure-tools.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

# The first Wine start creates the prefix; do it once here rather than in
# several parallel test processes at the same time.
if [ ! -f "$build/wineprefix/system.reg" ]; then
    WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX="$build/wineprefix" wineserver -w || true
fi
