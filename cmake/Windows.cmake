# The Windows tree: Torvex.exe, uninstall.exe and the Windows tests, which ctest
# runs under Wine through scripts/wine-run.sh.

# Cross-compiled, every test executable of this tree runs under Wine in a
# prefix and on an X display private to this build tree.
if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${CMAKE_BINARY_DIR}")
endif()

if(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
endif()

include(cmake/ScintillaLexilla.cmake)

# GoogleTest for Windows, built from the Debian source copy.
set(TORVEX_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source folder")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${TORVEX_GOOGLETEST_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
