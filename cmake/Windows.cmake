# The Windows tree: Torvex.exe, uninstall.exe and the Windows tests, which ctest
# runs under Wine through scripts/wine-run.sh.

# Every test executable of this tree runs under Wine in a prefix and on an X
# display private to this build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${CMAKE_BINARY_DIR}")

# A static runtime: the programs need no MinGW DLLs next to them.
set(TORVEX_WIN_LINK_OPTIONS -static -static-libgcc -static-libstdc++)

include(cmake/ScintillaLexilla.cmake)

# GoogleTest for Windows, built from the Debian source copy.
set(TORVEX_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source folder")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${TORVEX_GOOGLETEST_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
