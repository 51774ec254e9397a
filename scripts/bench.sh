#!/usr/bin/env bash
# Runs the benchmarks of both toolchains' builds in turn, round after round,
# so that both see the same machine: each round runs every benchmark once
# from each build folder. Build both first (scripts/test.sh does).
#
#   bash scripts/bench.sh [rounds]   (3 rounds when not given)
set -euo pipefail
source "$(dirname "$0")/toolchains.sh"
rounds="${1:-3}"

for round in $(seq "$rounds"); do
    for bench in bench_format bench_alloc bench_text bench_file; do
        for toolchain in $TOOLCHAINS; do
            build="$(build_folder "$toolchain")"
            echo "== round $round, $toolchain, $bench"
            (cd "$build/bin" &&
             WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
             WINEDLLOVERRIDES="mscoree=;mshtml=" wine "$bench.exe")
        done
    done
done
