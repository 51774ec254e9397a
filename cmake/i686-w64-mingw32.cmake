# Cross build for 32-bit Windows with mingw-w64 GCC; test executables run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32-common.cmake)

set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++)
