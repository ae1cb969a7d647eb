/*
 * Maps a file's name to the Lexilla lexer, keyword lists and style colours the editor applies, and
 * builds the header line and the log-off reason from the bound path. FindLexerForFile takes the
 * name after the last slash, lower-cases its extension in ASCII only and walks kLexers in order,
 * returning a pointer into that static table. ApplyLexerForFile in the host then sends keywords0
 * and keywords1 as keyword sets 0 and 1 and colours each listed style number with
 * SyntaxRoleColour. The header and reason builders take the path, dirty flag and notes as
 * arguments and hold no state.
 */
#include "workbench/editor_lexers.h"

#include "common/palette.h"

namespace {

using R = SyntaxRole;

// The C++ lexer also colours C-like languages (JavaScript, TypeScript, Java, C#, Go, Rust).
// kLexers is scanned in order, so an extension listed in two tables would go to the earlier entry.
constexpr std::wstring_view kCppExtensions[] = {L"c",  L"cc", L"cpp", L"cxx", L"h",  L"hpp",
                                                L"hh", L"inl", L"rc", L"js",  L"jsx", L"ts",
                                                L"tsx", L"java", L"cs", L"go", L"rs"};
constexpr std::wstring_view kPythonExtensions[] = {L"py", L"pyw"};
constexpr std::wstring_view kPowerShellExtensions[] = {L"ps1", L"psm1"};
constexpr std::wstring_view kBatchExtensions[] = {L"bat", L"cmd"};
constexpr std::wstring_view kBashExtensions[] = {L"sh", L"bash", L"zsh"};
constexpr std::wstring_view kJsonExtensions[] = {L"json"};
constexpr std::wstring_view kCMakeExtensions[] = {L"cmake"};
constexpr std::wstring_view kMarkdownExtensions[] = {L"md", L"markdown"};

// C++ words are followed by JavaScript ones because the same lexer colours both. This string is
// sent as keyword set 0, which kCppStyles colours through style 5 as bold Keyword.
constexpr const char kCppKeywords[] =
    "alignas alignof and auto bool break case catch char class const constexpr continue decltype "
    "default delete do double else enum explicit extern false float for friend goto if inline int "
    "long mutable namespace new noexcept nullptr operator override private protected public return "
    "short signed sizeof static static_assert struct switch template this throw true try typedef "
    "typename union unsigned using virtual void volatile while function var let const await async "
    "import export from class extends return if else for while";
// This is sent as keyword set 1, which kCppStyles colours through style 16 as Type.
constexpr const char kCppTypes[] =
    "int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t size_t string wstring vector "
    "map set wchar_t HWND HDC LPARAM WPARAM DWORD BOOL COLORREF";
constexpr const char kPythonKeywords[] =
    "and as assert async await break class continue def del elif else except False finally for "
    "from global if import in is lambda None nonlocal not or pass raise return True try while with "
    "yield match case";
constexpr const char kPowerShellKeywords[] =
    "begin break catch class continue data define do dynamicparam else elseif end enum exit filter "
    "finally for foreach from function if in param process return switch throw trap try until "
    "while";
constexpr const char kBatchKeywords[] =
    "if else for goto call set echo exist defined not errorlevel rem do in";
constexpr const char kBashKeywords[] =
    "if then else elif fi case esac for while until do done in function select time coproc echo";
// JSON's literals take keyword set 0 and show as bold Keyword through style 11.
constexpr const char kJsonKeywords[] = "true false null";
constexpr const char kCMakeKeywords[] =
    "cmake_minimum_required project add_executable add_library target_link_libraries "
    "target_include_directories target_compile_options target_compile_definitions set if elseif "
    "else endif foreach endforeach function endfunction macro endmacro option list file install "
    "add_subdirectory find_package include return message";

// Style numbers are Lexilla's lexical classes of each lexer, in the order they are sent.
constexpr LexerStyle kCppStyles[] = {
    {1, R::Comment, false},  {2, R::Comment, false},      {3, R::Comment, false},
    {15, R::Comment, false}, {4, R::Number, false},       {5, R::Keyword, true},
    {16, R::Type, false},    {6, R::String, false},       {7, R::String, false},
    {20, R::String, false},  {13, R::String, false},      {9, R::Preprocessor, false},
    {10, R::Operator, false}};
constexpr LexerStyle kPythonStyles[] = {
    {1, R::Comment, false}, {12, R::Comment, false}, {2, R::Number, false},
    {3, R::String, false},  {4, R::String, false},   {6, R::String, false},
    {7, R::String, false},  {16, R::String, false},  {5, R::Keyword, true},
    {14, R::Type, false},   {8, R::Type, false},     {9, R::Type, false},
    {10, R::Operator, false}, {15, R::Preprocessor, false}};
constexpr LexerStyle kPowerShellStyles[] = {
    {1, R::Comment, false}, {13, R::Comment, false}, {2, R::String, false},
    {3, R::String, false},  {14, R::String, false},  {15, R::String, false},
    {4, R::Number, false},  {5, R::Type, false},     {8, R::Keyword, true},
    {9, R::Preprocessor, false}, {11, R::Type, false}, {6, R::Operator, false}};
constexpr LexerStyle kBatchStyles[] = {
    {1, R::Comment, false}, {2, R::Keyword, true},   {3, R::Type, false},
    {5, R::Keyword, false}, {7, R::Operator, false}, {4, R::Muted, false}};
constexpr LexerStyle kBashStyles[] = {
    {2, R::Comment, false}, {3, R::Number, false}, {5, R::String, false},
    {6, R::String, false},  {11, R::String, false}, {13, R::String, false},
    {4, R::Keyword, true},  {9, R::Type, false},   {10, R::Type, false},
    {7, R::Operator, false}};
constexpr LexerStyle kJsonStyles[] = {
    {4, R::Type, false},     {2, R::String, false},   {1, R::Number, false},
    {6, R::Comment, false},  {7, R::Comment, false},  {8, R::Operator, false},
    {11, R::Keyword, true},  {5, R::Preprocessor, false}};
constexpr LexerStyle kCMakeStyles[] = {
    {1, R::Comment, false}, {2, R::String, false}, {3, R::String, false},
    {4, R::String, false},  {5, R::Keyword, true}, {6, R::Type, false},
    {7, R::Preprocessor, false}, {14, R::Number, false}};
// Markdown has no keyword lists: its headings and emphasis come from style numbers alone, so six
// heading styles share bold Keyword.
constexpr LexerStyle kMarkdownStyles[] = {
    {6, R::Keyword, true},   {7, R::Keyword, true},   {8, R::Keyword, true},
    {9, R::Keyword, true},   {10, R::Keyword, true},  {11, R::Keyword, true},
    {2, R::Type, true},      {3, R::Type, true},      {4, R::String, false},
    {5, R::String, false},   {19, R::Number, false},  {20, R::Number, false},
    {21, R::Number, false},  {18, R::Preprocessor, false}};

// Each entry gives the Lexilla name, extensions, whether CMakeLists.txt matches by name, keyword
// sets 0 and 1 (null lists are skipped by the host) and styles. Only the cmake entry sets the name
// flag.
constexpr LexerSpec kLexers[] = {
    {"cpp", kCppExtensions, false, kCppKeywords, kCppTypes, kCppStyles},
    {"python", kPythonExtensions, false, kPythonKeywords, nullptr, kPythonStyles},
    {"powershell", kPowerShellExtensions, false, kPowerShellKeywords, nullptr, kPowerShellStyles},
    {"batch", kBatchExtensions, false, kBatchKeywords, nullptr, kBatchStyles},
    {"bash", kBashExtensions, false, kBashKeywords, nullptr, kBashStyles},
    {"json", kJsonExtensions, false, kJsonKeywords, nullptr, kJsonStyles},
    {"cmake", kCMakeExtensions, true, kCMakeKeywords, nullptr, kCMakeStyles},
    {"markdown", kMarkdownExtensions, false, nullptr, nullptr, kMarkdownStyles},
};

// The C locale's towlower: only A to Z change.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

// Lengths are compared first, so "CMAKELISTS.TXT" matches "CMakeLists.txt" while letters outside A
// to Z must match exactly.
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace

// Any value outside the listed enumerators falls through to THEME_CREAM, the default text colour.
uint32_t SyntaxRoleColour(SyntaxRole role)
{
    switch (role) {
    case SyntaxRole::Comment: return ThemeRgb(106, 153, 85);
    case SyntaxRole::Number: return ThemeRgb(181, 206, 168);
    case SyntaxRole::Keyword: return ThemeRgb(86, 156, 214);
    case SyntaxRole::Type: return ThemeRgb(78, 201, 176);
    case SyntaxRole::String: return ThemeRgb(206, 145, 120);
    case SyntaxRole::Preprocessor: return ThemeRgb(197, 134, 192);
    case SyntaxRole::Operator: return ThemeRgb(212, 212, 212);
    case SyntaxRole::Muted: return THEME_MUTED;
    }
    return THEME_CREAM;
}

// The span views the static table, so it stays valid for the whole program.
std::span<const LexerSpec> LexerTable() { return kLexers; }

// Both separators count: "C:\src/a.cpp" gives "a.cpp", and a path ending in a slash gives an empty
// name. The result views the caller's storage and must not outlive it.
std::wstring_view FileNameOfPath(std::wstring_view path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// Only the file name is searched, so a dot in a folder is ignored. For example, "archive.tar.GZ"
// gives "gz", ".bashrc" gives "bashrc", and "Makefile" or "a." give an empty string.
std::wstring GetLowerExtension(std::wstring_view path)
{
    const std::wstring_view name = FileNameOfPath(path);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return {};
    std::wstring extension(name.substr(dot + 1));
    for (wchar_t& c : extension) c = AsciiLower(c);
    return extension;
}

// The first entry whose extension or name rule matches wins. "x.CPP" finds cpp, and
// "CMakeLists.txt" (extension "txt", in no table) finds cmake through its name. Null means no
// lexer, and the host then clears it.
const LexerSpec* FindLexerForFile(std::wstring_view path)
{
    const std::wstring extension = GetLowerExtension(path);
    const std::wstring_view name = FileNameOfPath(path);
    for (const LexerSpec& spec : kLexers) {
        if (!extension.empty()) {
            for (std::wstring_view candidate : spec.extensions) {
                if (candidate == extension) return &spec;
            }
        }
        // The name test runs inside the loop, so it can only succeed at the entry that sets the
        // flag.
        if (spec.matchesCMakeLists && EqualsIgnoringAsciiCase(name, L"CMakeLists.txt")) return &spec;
    }
    return nullptr;
}

// A worked example: "C:\p\main.cpp", dirty, SaveFailed and kept copy "D:\p\t1.tmp" give "⚙
// WORKBENCH   main.cpp  ●  (save failed; text kept in t1.tmp)".
std::wstring EditorHeaderTextFor(std::wstring_view openPath, bool dirty, EditorFileNote note,
                                 std::wstring_view keptCopyPath)
{
    std::wstring text = L"\u2699 WORKBENCH";
    // With no bound file, only the title shows, whatever the dirty flag and notes say.
    if (openPath.empty()) return text;
    text += L"   ";
    text += FileNameOfPath(openPath);
    if (dirty) text += L"  \u25CF";
    std::wstring remark;
    if (note == EditorFileNote::SaveFailed) remark = L"save failed";
    if (note == EditorFileNote::ReloadFailed) remark = L"reload failed";
    // A kept copy is named even when the note is None, and it then stands alone without the "; "
    // joiner.
    if (!keptCopyPath.empty()) {
        // The copy lies beside the file: its name is enough to find it.
        if (!remark.empty()) remark += L"; ";
        remark += L"text kept in ";
        remark += FileNameOfPath(keptCopyPath);
    }
    if (!remark.empty()) text += L"  (" + remark + L")";
    return text;
}

// EditorAllowsSessionEnd hands this text to Windows as the reason shown on the sign-out screen.
std::wstring UnsavedTextReason(std::wstring_view openPath)
{
    if (openPath.empty()) return L"Unsaved text in the Workbench editor";
    return L"Unsaved changes in " + std::wstring(FileNameOfPath(openPath));
}
