# Windows x86-64 with mingw-w64 (POSIX thread model); programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LYRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LYRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LYRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LYRA_MINGW_TRIPLET}-windres)

# Only the target's own headers and libraries: the host's /usr/include must
# never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${LYRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The header-only queue lives in the host's /usr/include; the build sees it
# through a directory of its own that holds nothing else.
set(LYRA_TARGET_INCLUDE_DIR ${CMAKE_BINARY_DIR}/target-include)
file(MAKE_DIRECTORY ${LYRA_TARGET_INCLUDE_DIR})
file(CREATE_LINK /usr/include/concurrentqueue ${LYRA_TARGET_INCLUDE_DIR}/concurrentqueue SYMBOLIC)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${LYRA_TARGET_INCLUDE_DIR})

# std::shared_mutex must exclude from its first use on (see the header).
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/mingw-pthread-rwlock.h")

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked in, so
# the DLL and the programs need no DLLs beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

get_filename_component(LYRA_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LYRA_WINE_RUN} ${CMAKE_BINARY_DIR})
