# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and friends need). Windows programs run under Wine during the build (the
# working folder's sample files) and in CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TONALIS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TONALIS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TONALIS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TONALIS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TONALIS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 loader runs 64-bit programs without the 32-bit half of Wine.
find_program(TONALIS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TONALIS_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TONALIS_WINE})
endif()
