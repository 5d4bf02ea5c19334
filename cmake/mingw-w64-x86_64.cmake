# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which has
# std::thread and std::mutex), against the compiler's own Windows headers and libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORN_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${VORN_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER  ${VORN_MINGW_TARGET}-windres)
set(CMAKE_DLLTOOL      ${VORN_MINGW_TARGET}-dlltool)
set(CMAKE_OBJDUMP      ${VORN_MINGW_TARGET}-objdump)

# Libraries and headers (zlib, the Windows import libraries) only from the cross tree; programs
# of the build machine from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs built here run under Wine (ctest and GoogleTest's discovery use this).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
