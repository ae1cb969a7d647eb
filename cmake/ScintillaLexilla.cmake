# Builds Scintilla (Win32 platform layer) and Lexilla as static libraries from the
# unpacked scite source package. A Windows build points the two cache variables at
# its own copies of the sources.
set(TORVEX_SCITE_DIR "${CMAKE_SOURCE_DIR}/.deps/scite-5.3.3" CACHE PATH
    "Folder holding the scintilla/ and lexilla/ sources (Scintilla 5.3.3, Lexilla 5.2.2)")
set(SCINTILLA_SOURCE_DIR "${TORVEX_SCITE_DIR}/scintilla" CACHE PATH "Scintilla 5.3.3 source folder")
set(LEXILLA_SOURCE_DIR "${TORVEX_SCITE_DIR}/lexilla" CACHE PATH "Lexilla 5.2.2 source folder")

if(NOT EXISTS "${SCINTILLA_SOURCE_DIR}/include/Scintilla.h" OR
   NOT EXISTS "${LEXILLA_SOURCE_DIR}/include/Lexilla.h")
    message(FATAL_ERROR "Scintilla/Lexilla sources not found under ${SCINTILLA_SOURCE_DIR} and "
        "${LEXILLA_SOURCE_DIR}; run scripts/setup.sh or set SCINTILLA_SOURCE_DIR and LEXILLA_SOURCE_DIR.")
endif()

file(GLOB scintilla_core "${SCINTILLA_SOURCE_DIR}/src/*.cxx")
set(scintilla_win32
    "${SCINTILLA_SOURCE_DIR}/win32/HanjaDic.cxx"
    "${SCINTILLA_SOURCE_DIR}/win32/PlatWin.cxx"
    "${SCINTILLA_SOURCE_DIR}/win32/ScintillaWin.cxx")
add_library(scintilla STATIC ${scintilla_core} ${scintilla_win32})
target_include_directories(scintilla
    PUBLIC "${SCINTILLA_SOURCE_DIR}/include"
    PRIVATE "${SCINTILLA_SOURCE_DIR}/src" "${SCINTILLA_SOURCE_DIR}/win32")
target_compile_definitions(scintilla PRIVATE NDEBUG UNICODE _UNICODE)
target_compile_options(scintilla PRIVATE ${TORVEX_QUIET_OPTIONS})
target_link_libraries(scintilla PUBLIC imm32 ole32 oleaut32 uuid msimg32 gdi32 user32 comctl32 advapi32)

file(GLOB lexilla_lexers "${LEXILLA_SOURCE_DIR}/lexers/*.cxx")
file(GLOB lexilla_lexlib "${LEXILLA_SOURCE_DIR}/lexlib/*.cxx")
add_library(lexilla STATIC "${LEXILLA_SOURCE_DIR}/src/Lexilla.cxx" ${lexilla_lexlib} ${lexilla_lexers})
target_include_directories(lexilla
    PUBLIC "${LEXILLA_SOURCE_DIR}/include" "${SCINTILLA_SOURCE_DIR}/include"
    PRIVATE "${LEXILLA_SOURCE_DIR}/lexlib")
target_compile_definitions(lexilla PRIVATE NDEBUG)
target_compile_options(lexilla PRIVATE ${TORVEX_QUIET_OPTIONS})
