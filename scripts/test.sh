#!/usr/bin/env bash
# Builds the library, the reference host and every test with each toolchain,
# each into its own build folder, and runs the tests of both under Wine. Both
# runs happen even when the first fails; the script fails when either does.
set -uo pipefail
source "$(dirname "$0")/toolchains.sh"

failed=""
for toolchain in $TOOLCHAINS; do
    echo "== $toolchain: build and test in $(build_folder "$toolchain") =="
    if ! bash "$root/scripts/build.sh" "$toolchain" ||
       ! (cd "$(build_folder "$toolchain")" && ctest --output-on-failure -j "$(nproc)" --timeout 600); then
        failed="$failed $toolchain"
    fi
done

if [ -n "$failed" ]; then
    echo "failed with:$failed" >&2
    exit 1
fi
