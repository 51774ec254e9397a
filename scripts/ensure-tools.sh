#!/usr/bin/env bash
# Installs the mingw-w64 cross compiler, clang 16 with lld 16 and LLVM 16's
# tools, 32-bit Wine, CMake and GoogleTest's sources when any of them is
# missing. Safe to run again.
set -euo pipefail

have_all() {
    command -v i686-w64-mingw32-g++ >/dev/null &&
    command -v clang++-16 >/dev/null &&
    [ -x /usr/lib/llvm-16/bin/ld.lld ] &&
    command -v llvm-ar-16 >/dev/null &&
    command -v wine >/dev/null &&
    command -v cmake >/dev/null &&
    [ -f /usr/src/googletest/CMakeLists.txt ] &&
    dpkg -s wine32:i386 >/dev/null 2>&1
}

have_all && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq g++-mingw-w64-i686 clang-16 lld-16 llvm-16 wine wine32:i386 cmake make googletest >/dev/null
have_all
