# Cross build for 32-bit Windows with clang 16 and lld 16 against mingw-w64's
# GCC runtime (libstdc++, libgcc), the same runtime the GCC build links; test
# executables run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32-common.cmake)

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_AR llvm-ar-16)
set(CMAKE_RANLIB llvm-ranlib-16)

# /usr/bin/ld.lld may be an older lld that refuses clang 16's objects.
set(KP_LLD /usr/lib/llvm-16/bin/ld.lld)
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "--ld-path=${KP_LLD}")
endforeach()

# clang looks for the GCC runtime under <sysroot>/lib/gcc/<target>/<version>,
# and Debian names that folder "12-win32", which clang does not take for a
# version: it would then find neither libstdc++'s headers nor crtbegin.o, and
# without crtbegin.o nothing registers the unwind tables, so every throw ends
# in std::terminate. A sysroot of two symbolic links gives it both. It lives
# in the build folder, so the toolchain file works from a read-only install
# prefix too; CMake's try_compile projects are handed the same folder.
if(NOT DEFINED KP_CLANG_SYSROOT)
    set(KP_CLANG_SYSROOT ${CMAKE_BINARY_DIR}/clang-sysroot)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KP_CLANG_SYSROOT)

file(GLOB kp_gcc_runtimes LIST_DIRECTORIES true /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-win32)
if(NOT kp_gcc_runtimes)
    message(FATAL_ERROR "no mingw-w64 GCC runtime under /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-win32")
endif()
list(SORT kp_gcc_runtimes COMPARE NATURAL ORDER DESCENDING)
list(GET kp_gcc_runtimes 0 kp_gcc_runtime)
get_filename_component(kp_gcc_version ${kp_gcc_runtime} NAME)
string(REGEX REPLACE "-win32$" "" kp_gcc_version ${kp_gcc_version})

set(kp_gcc_link ${KP_CLANG_SYSROOT}/lib/gcc/${TOOLCHAIN_PREFIX}/${kp_gcc_version})
set(kp_target_link ${KP_CLANG_SYSROOT}/${TOOLCHAIN_PREFIX})
if(NOT EXISTS ${kp_gcc_link} OR NOT EXISTS ${kp_target_link})
    file(MAKE_DIRECTORY ${KP_CLANG_SYSROOT}/lib/gcc/${TOOLCHAIN_PREFIX})
    file(CREATE_LINK ${kp_gcc_runtime} ${kp_gcc_link} SYMBOLIC)
    file(CREATE_LINK /usr/${TOOLCHAIN_PREFIX} ${kp_target_link} SYMBOLIC)
endif()
set(CMAKE_SYSROOT ${KP_CLANG_SYSROOT})
