// Which Lexilla lexer colours a file, with its keyword lists and style colours.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The colour roles of the syntax styles, all drawn on the editor's ink background.
enum class SyntaxRole { Comment, Number, Keyword, Type, String, Preprocessor, Operator, Muted };
uint32_t SyntaxRoleColour(SyntaxRole role);

// One lexer style: its number, its colour role, and whether it is also bold.
struct LexerStyle {
    int style;
    SyntaxRole role;
    bool bold;
};

// One row of the lexer table. A null keyword list sends nothing for that list.
struct LexerSpec {
    const char* lexerName;
    std::span<const std::wstring_view> extensions;
    bool matchesCMakeLists;
    const char* keywords0;
    const char* keywords1;
    std::span<const LexerStyle> styles;
};

// The table in the order it is tested; the first matching row wins.
std::span<const LexerSpec> LexerTable();

// The text after the last backslash or slash; the whole path without either.
std::wstring_view FileNameOfPath(std::wstring_view path);
// The lower-cased text after the file name's last dot (A to Z only), possibly empty.
std::wstring GetLowerExtension(std::wstring_view path);
// The row that colours this file, or null when none does.
const LexerSpec* FindLexerForFile(std::wstring_view path);

// What the header notes about the bound file's last save or reload.
enum class EditorFileNote { None, SaveFailed, ReloadFailed };

// The Workbench header: "⚙ WORKBENCH", then the open file's name, the unsaved
// marker, a note when the last save or reload failed, and the name of the
// file that holds the text when a save left it there.
std::wstring EditorHeaderTextFor(std::wstring_view openPath, bool dirty, EditorFileNote note,
                                 std::wstring_view keptCopyPath = {});

// What Windows shows on its sign-out screen while the editor's unsaved text holds
// the session: short, and naming the file.
std::wstring UnsavedTextReason(std::wstring_view openPath);
