// The editor's file rules: which lexer a file gets, its extension, the size limit,
// the byte-order mark and the on-disk stamp comparison.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "workbench/editor_file_rules.h"
#include "workbench/editor_lexers.h"

namespace {

// Maps a missing lexer to "none" so the table below can compare with EXPECT_STREQ.
const char* LexerNameFor(const std::wstring& path)
{
    const LexerSpec* spec = FindLexerForFile(path);
    return spec ? spec->lexerName : "none";
}

TEST(EditorLexerChoice, ExtensionAndNameTable)
{
    const struct {
        const wchar_t* path;
        const char* lexer;
    } cases[] = {
        {L"C:\\src\\main.PY", "python"},       {L"C:\\src\\x.CMAKE", "cmake"},
        {L"C:\\src\\cmakelists.TXT", "cmake"}, {L"C:\\src\\CMakeLists.txt", "cmake"},
        {L"C:\\src\\README.MD", "markdown"},   {L"C:\\src\\notes.markdown", "markdown"},
        {L"C:\\src\\a.tsx", "cpp"},            {L"C:/src/widget.Hpp", "cpp"},
        {L"main.rs", "cpp"},                   {L"C:\\src\\Makefile", "none"},
        {L"C:\\home\\.bashrc", "none"},        {L"C:\\src\\archive.tar.gz", "none"},
        {L"C:\\src\\notes.txt", "none"},       {L"C:\\src\\run.PS1", "powershell"},
        {L"C:\\src\\mod.psm1", "powershell"},  {L"C:\\src\\build.CMD", "batch"},
        {L"C:\\src\\go.zsh", "bash"},          {L"C:\\src\\package.json", "json"},
        {L"C:\\src\\tool.pyw", "python"},      {L"C:\\src\\trailing.", "none"},
        // A folder's dot is not the file's extension.
        {L"C:\\src.py\\Makefile", "none"},     {L"C:\\src.py/Makefile", "none"},
        // Only A to Z fold: a dotted capital I is not an i.
        {L"C:\\src\\CMAKEL\u0130STS.TXT", "none"}, {L"C:\\src\\x.P\u0178", "none"},
        {L"C:\\src\\sub\\CMakeLists.txt.bak", "none"},
    };
    for (const auto& c : cases) {
        // The path is narrowed one wchar_t per char, for the failure message only.
        EXPECT_STREQ(LexerNameFor(c.path), c.lexer) << std::string(c.path, c.path + wcslen(c.path));
    }
}

TEST(EditorLexerChoice, LowerExtension)
{
    // The extension is the text after the last dot of the file name; a leading dot as in .bashrc
    // still yields one, though no lexer takes it.
    EXPECT_EQ(GetLowerExtension(L"C:\\a\\archive.tar.GZ"), L"gz");
    EXPECT_EQ(GetLowerExtension(L"C:\\a\\.bashrc"), L"bashrc");
    EXPECT_EQ(GetLowerExtension(L"C:\\a\\Makefile"), L"");
    EXPECT_EQ(GetLowerExtension(L"C:\\a\\name."), L"");
    EXPECT_EQ(GetLowerExtension(L"C:\\a.b\\"), L"");
    // Only the ASCII T is lowered; É stays a capital.
    EXPECT_EQ(GetLowerExtension(L"x.\u00C9T"), L"\u00C9t");
    // Either separator ends the folder part, whichever comes last.
    EXPECT_EQ(FileNameOfPath(L"C:\\a/b\\c.cpp"), L"c.cpp");
    EXPECT_EQ(FileNameOfPath(L"plain"), L"plain");
}

// The tables feed Scintilla directly: every lexer's extensions are lower case and
// unique across rows, and its style numbers are unique within the row.
TEST(EditorLexerChoice, TablesAreConsistent)
{
    std::set<std::wstring> extensions;
    std::set<std::string> names;
    for (const LexerSpec& spec : LexerTable()) {
        EXPECT_TRUE(names.insert(spec.lexerName).second) << spec.lexerName;
        for (std::wstring_view e : spec.extensions) {
            // Asking for the lower extension of an extension unchanged shows it has no A-to-Z
            // capitals, as the lookup needs.
            EXPECT_EQ(GetLowerExtension(L"x." + std::wstring(e)), e);
            EXPECT_TRUE(extensions.insert(std::wstring(e)).second);
        }
        std::set<int> styles;
        for (const LexerStyle& style : spec.styles) {
            EXPECT_TRUE(styles.insert(style.style).second) << spec.lexerName << " " << style.style;
            EXPECT_GE(style.style, 0);
            // Styles 32 to 39 belong to the editor, so lexer styles stay in 0 to 31.
            EXPECT_LT(style.style, 32) << "styles 32 to 39 are the editor's own";
        }
        EXPECT_FALSE(spec.styles.empty());
    }
    // Exactly these eight lexers, each named once.
    EXPECT_EQ(names, (std::set<std::string>{"cpp", "python", "powershell", "batch", "bash", "json",
                                            "cmake", "markdown"}));
    // The cpp row carries a second keyword list; markdown has no first one.
    EXPECT_EQ(FindLexerForFile(L"a.cpp")->keywords1 != nullptr, true);
    EXPECT_EQ(FindLexerForFile(L"a.md")->keywords0, nullptr);
}

TEST(EditorFileRules, SizeLimitAndFailedQuery)
{
    // The limit is 16777216 bytes inclusive: one byte more is TooLarge, and a failed size query is
    // Unreadable whatever size is passed.
    EXPECT_EQ(VerdictForFileSize(true, 0), FileSizeVerdict::Read);
    EXPECT_EQ(VerdictForFileSize(true, 16777216), FileSizeVerdict::Read);
    EXPECT_EQ(VerdictForFileSize(true, 16777217), FileSizeVerdict::TooLarge);
    EXPECT_EQ(VerdictForFileSize(true, UINT64_MAX), FileSizeVerdict::TooLarge);
    EXPECT_EQ(VerdictForFileSize(false, 0), FileSizeVerdict::Unreadable);
}

TEST(EditorFileRules, ByteOrderMark)
{
    // The mark is EF BB BF at the very start; a short or altered mark, an empty file or a leading
    // NUL does not count.
    EXPECT_TRUE(StartsWithUtf8Bom("\xEF\xBB\xBF"));
    EXPECT_TRUE(StartsWithUtf8Bom("\xEF\xBB\xBFtext"));
    EXPECT_FALSE(StartsWithUtf8Bom("\xEF\xBB"));
    EXPECT_FALSE(StartsWithUtf8Bom("\xEF\xBB\xBE"));
    EXPECT_FALSE(StartsWithUtf8Bom(""));
    EXPECT_FALSE(StartsWithUtf8Bom(std::string_view("\0\xEF\xBB\xBF", 4)));
}

TEST(EditorFileRules, StampsCompareSizeAndTimeOfExistingFiles)
{
    // A stamp's second and third fields must both match for an existing file; an existing file
    // never equals a missing one.
    const FileStamp loaded{true, 10, 500};
    EXPECT_TRUE(loaded == (FileStamp{true, 10, 500}));
    EXPECT_FALSE(loaded == (FileStamp{true, 11, 500}));
    EXPECT_FALSE(loaded == (FileStamp{true, 10, 501}));
    EXPECT_FALSE(loaded == (FileStamp{false, 0, 0}));
    // Two missing files compare equal whatever their other fields hold.
    EXPECT_TRUE((FileStamp{false, 3, 4}) == (FileStamp{false, 0, 0}));
}

// Enter and paste follow the file's first line end, so an LF file never gains a CR.
TEST(EditorFileRules, LineEndOfAFileIsItsFirst)
{
    using std::string_view_literals::operator""sv;
    // The first line end found decides, a lone CR counting as Cr even at the end; with none at all
    // CrLf is used, and a NUL does not stop the search.
    const struct {
        std::string_view bytes;
        LineEnd expected;
    } cases[] = {
        {"# project\n", LineEnd::Lf},
        {"a\nb\r\nc\r\n", LineEnd::Lf},
        {"a\r\nb\nc\n", LineEnd::CrLf},
        {"old mac\rtext\r", LineEnd::Cr},
        {"ends in a lone CR\r", LineEnd::Cr},
        {"\n", LineEnd::Lf},
        {"\r\n", LineEnd::CrLf},
        {"no line end", LineEnd::CrLf},
        {"", LineEnd::CrLf},
        {"nul\0inside\nthen"sv, LineEnd::Lf},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstLineEnd(c.bytes), c.expected) << c.bytes;
}

TEST(EditorFileRules, CtrlLetterCharactersAreNotText)
{
    // Every control code below space is refused except tab, CR and LF, so Ctrl+letter presses type
    // nothing.
    for (unsigned code = 0; code < 0x20; ++code) {
        const bool lineOrTab = code == '\t' || code == '\r' || code == '\n';
        EXPECT_EQ(EditorTakesCharacter(code), lineOrTab) << code;
    }
    EXPECT_TRUE(EditorTakesCharacter(' '));
    // DEL and Latin-1 characters such as é are taken as text.
    EXPECT_TRUE(EditorTakesCharacter(0x7F));
    EXPECT_TRUE(EditorTakesCharacter(0xE9));
}

}  // namespace

namespace {

TEST(EditorSessionEnd, ReasonNamesTheFile)
{
    // The file name follows either separator; an empty path gives the generic text.
    EXPECT_EQ(UnsavedTextReason(L"C:\\src\\main.cpp"), L"Unsaved changes in main.cpp");
    EXPECT_EQ(UnsavedTextReason(L"C:/src/notes.txt"), L"Unsaved changes in notes.txt");
    EXPECT_EQ(UnsavedTextReason(L""), L"Unsaved text in the Workbench editor");
}

TEST(EditorHeader, NameMarkerAndFailedSave)
{
    using Note = EditorFileNote;
    // With no file the header is the title alone, even when dirty and after a failed save.
    EXPECT_EQ(EditorHeaderTextFor(L"", true, Note::SaveFailed), L"\u2699 WORKBENCH");
    EXPECT_EQ(EditorHeaderTextFor(L"C:\\src\\main.cpp", false, Note::None), L"\u2699 WORKBENCH   main.cpp");
    // A dirty file adds two blanks and a filled circle.
    EXPECT_EQ(EditorHeaderTextFor(L"C:\\src\\main.cpp", true, Note::None),
              L"\u2699 WORKBENCH   main.cpp  \u25CF");
    EXPECT_EQ(EditorHeaderTextFor(L"C:\\src\\main.cpp", true, Note::SaveFailed),
              L"\u2699 WORKBENCH   main.cpp  \u25CF  (save failed)");
    EXPECT_EQ(EditorHeaderTextFor(L"plain", false, Note::None), L"\u2699 WORKBENCH   plain");
    // A path ending in a separator leaves an empty name, but the three blanks after the title
    // stay.
    EXPECT_EQ(EditorHeaderTextFor(L"C:\\src\\", false, Note::None), L"\u2699 WORKBENCH   ");
}

// A failed reload, and the file that holds the text after a save that stopped half-way.
TEST(EditorHeader, FailedReloadAndKeptCopy)
{
    using Note = EditorFileNote;
    const struct {
        Note note;
        const wchar_t* kept;
        const wchar_t* header;
    } cases[] = {
        {Note::ReloadFailed, L"", L"\u2699 WORKBENCH   main.cpp  \u25CF  (reload failed)"},
        {Note::SaveFailed, L"C:\\src\\main.cpp.0a1b2c3d.tvx-save",
         L"\u2699 WORKBENCH   main.cpp  \u25CF  (save failed; text kept in main.cpp.0a1b2c3d.tvx-save)"},
        {Note::None, L"C:/src/main.cpp.0a1b2c3d.tvx-save",
         L"\u2699 WORKBENCH   main.cpp  \u25CF  (text kept in main.cpp.0a1b2c3d.tvx-save)"},
        {Note::ReloadFailed, L"C:\\src\\main.cpp.1.tvx-save",
         L"\u2699 WORKBENCH   main.cpp  \u25CF  (reload failed; text kept in main.cpp.1.tvx-save)"},
    };
    // The kept copy is named by its file name only, and joined to a failure note with "; ".
    for (const auto& c : cases) EXPECT_EQ(EditorHeaderTextFor(L"C:\\src\\main.cpp", true, c.note, c.kept), c.header);
    // With no file bound there is nothing to note.
    EXPECT_EQ(EditorHeaderTextFor(L"", true, Note::ReloadFailed, L"C:\\x.tvx-save"), L"\u2699 WORKBENCH");
}

TEST(EditorHeader, FileNameAfterEitherSeparator) {
    const struct {
        const wchar_t* path;
        bool dirty;
        const wchar_t* header;
    } cases[] = {
        {L"", false, L"\x2699 WORKBENCH"},
        {L"", true, L"\x2699 WORKBENCH"},
        {L"C:\\src\\main.cpp", false, L"\x2699 WORKBENCH   main.cpp"},
        {L"C:\\src\\main.cpp", true, L"\x2699 WORKBENCH   main.cpp  \x25CF"},
        {L"C:/src/util.h", false, L"\x2699 WORKBENCH   util.h"},
        {L"notes.txt", false, L"\x2699 WORKBENCH   notes.txt"},
        {L"C:\\src\\", false, L"\x2699 WORKBENCH   "},
    };
    // The same header rule checked with \x escapes: separators of either kind, a bare name and a
    // trailing separator.
    for (const auto& c : cases) EXPECT_EQ(EditorHeaderTextFor(c.path, c.dirty, EditorFileNote::None), c.header);
}

}  // namespace
