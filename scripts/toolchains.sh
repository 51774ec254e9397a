# The two toolchains the project builds with, sourced by the other scripts.
#   gcc:   mingw-w64 g++ 12, into build/ (or $BUILD_DIR)
#   clang: clang 16 with lld 16, into build-clang/ (or $BUILD_DIR-clang)
# The shipping toolchain is the one the demo uses and the README recommends
# (the README says why).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOOLCHAINS="gcc clang"
SHIPPING_TOOLCHAIN=gcc

build_folder() {
    local base="${BUILD_DIR:-$root/build}"
    case "$1" in
        gcc) echo "$base" ;;
        clang) echo "$base-clang" ;;
        *) echo "unknown toolchain: $1 (gcc or clang)" >&2; return 1 ;;
    esac
}

toolchain_file() {
    case "$1" in
        gcc) echo "$root/cmake/i686-w64-mingw32.cmake" ;;
        clang) echo "$root/cmake/i686-w64-mingw32-clang.cmake" ;;
        *) echo "unknown toolchain: $1 (gcc or clang)" >&2; return 1 ;;
    esac
}
