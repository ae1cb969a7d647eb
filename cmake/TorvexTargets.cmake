# Small helpers so every folder declares its libraries and tests the same way.

set(TORVEX_WIN_DEFINITIONS UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
    _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000006 WINVER=0x0A00)

if(MSVC)
    set(TORVEX_WARNING_OPTIONS /W4)
    set(TORVEX_QUIET_OPTIONS /w)
    set(TORVEX_WIN_LINK_OPTIONS "")
    set(TORVEX_WIDE_ENTRY_OPTIONS "")
else()
    set(TORVEX_WARNING_OPTIONS -Wall -Wextra)
    set(TORVEX_QUIET_OPTIONS -w)
    # A static runtime: the programs need no MinGW DLLs next to them.
    set(TORVEX_WIN_LINK_OPTIONS -static -static-libgcc -static-libstdc++)
    # wmain / wWinMain as the entry point.
    set(TORVEX_WIDE_ENTRY_OPTIONS -municode)
endif()

# torvex_library(NAME SOURCES... [LIBS ...]): a static library of our own code.
function(torvex_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${TORVEX_WARNING_OPTIONS})
    if(WIN32)
        target_compile_definitions(${name} PUBLIC ${TORVEX_WIN_DEFINITIONS})
    endif()
    target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# torvex_test(NAME SOURCES... [LIBS ...] [WINE_REGISTRY | PREFIX_REGISTRY] [DESKTOP]): a
# GoogleTest executable. Natively each case is its own ctest test; under Wine one
# ctest test runs the whole executable, since every Wine process start costs time.
# Every Windows test program runs on a private HKEY_CURRENT_USER and starts the
# stand-in powershell.exe (tests/win/test_registry.h, tests/doubles), so no test
# touches the settings or the shell of the user running it. WINE_REGISTRY marks
# tests that read or write HKEY_CURRENT_USER, which run one at a time.
# PREFIX_REGISTRY marks tests whose child programs read the settings themselves:
# they use the Wine prefix's own HKEY_CURRENT_USER, put it back afterwards, and
# are skipped outside Wine. DESKTOP marks tests that show windows and check
# activation or keyboard focus: the runner's display has one foreground window,
# which another test's window would take, so they run one at a time.
function(torvex_test name)
    cmake_parse_arguments(arg "WINE_REGISTRY;PREFIX_REGISTRY;DESKTOP" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${TORVEX_WARNING_OPTIONS})
    if(WIN32)
        target_link_libraries(${name} PRIVATE ${arg_LIBS} gtest gtest_main)
        target_link_options(${name} PRIVATE ${TORVEX_WIN_LINK_OPTIONS})
        add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
        set(locks "")
        if(arg_WINE_REGISTRY OR arg_PREFIX_REGISTRY)
            list(APPEND locks wine_registry)
        endif()
        if(arg_DESKTOP)
            list(APPEND locks wine_desktop)
        endif()
        if(locks)
            set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
        endif()
        if(arg_PREFIX_REGISTRY)
            target_link_libraries(${name} PRIVATE test_registry_prefix)
        else()
            target_link_libraries(${name} PRIVATE test_registry_private)
        endif()
        target_link_libraries(${name} PRIVATE stand_in_powershell_path)
        add_dependencies(${name} powershell)
    else()
        target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# torvex_windows_program(NAME [GUI] SOURCES ... [LIBS ...] [OUTPUT_DIR dir]): a
# Windows program with a wide entry point (wmain, or wWinMain with GUI).
function(torvex_windows_program name)
    cmake_parse_arguments(arg "GUI" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
    if(arg_GUI)
        add_executable(${name} WIN32 ${arg_SOURCES})
    else()
        add_executable(${name} ${arg_SOURCES})
    endif()
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${TORVEX_WARNING_OPTIONS})
    target_compile_definitions(${name} PRIVATE ${TORVEX_WIN_DEFINITIONS})
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
    target_link_options(${name} PRIVATE ${TORVEX_WIN_LINK_OPTIONS} ${TORVEX_WIDE_ENTRY_OPTIONS})
    if(arg_OUTPUT_DIR)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${arg_OUTPUT_DIR}")
    endif()
endfunction()
