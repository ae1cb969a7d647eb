// The editor host with a real Scintilla window: lexers by file name, the size
// limit, byte-exact round trips, the keys through a real TranslateMessage loop,
// failed and conflicting saves, the unsaved-changes questions and the find box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <Scintilla.h>

#include "tests/win/editor_test_support.h"
#include "tests/win/test_files.h"
#include "workbench/editor_host.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

namespace {

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class EditorHostTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        Scintilla_RegisterClasses(instance);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = EditorHostWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = L"TorvexEditorTestHost";
        RegisterClassExW(&wc);
    }

    void SetUp() override
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        folder_ = MakeTempFolder(L"torvex-editor-");
        host_ = CreateWindowExW(0, L"TorvexEditorTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                900, 600, nullptr, nullptr, instance, nullptr);
        g_workbenchWnd = host_;
        g_workbenchDpi = 96;
        g_openFilePath.clear();
        g_editorDirty = false;
        g_editorWnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"Scintilla", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                      0, 40, 880, 500, host_, reinterpret_cast<HMENU>(IDC_WB_EDITOR),
                                      instance, nullptr);
        ApplyBaseEditorStyle();
        SetWindowSubclass(g_editorWnd, EditorWndProc, 1, 0);
        g_findEdit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 10, 10,
                                     host_, reinterpret_cast<HMENU>(IDC_WB_FIND), instance, nullptr);
        SetWindowSubclass(g_findEdit, FindEditWndProc, 4, 0);
        g_questions.clear();
        g_answers.clear();
        g_editorMessageBox = ScriptedMessageBox;
        SetForegroundWindow(host_);
        SetFocus(g_editorWnd);
        Pump();
    }

    void TearDown() override
    {
        g_editorDirty = false;  // no question while the host goes
        DestroyWindow(host_);
        Pump();
        g_workbenchWnd = nullptr;
        g_editorWnd = nullptr;
        g_findEdit = nullptr;
        RemoveTree(folder_);
    }

    std::wstring File(const wchar_t* name) const { return folder_ + L"\\" + name; }

    std::string LexerName() const
    {
        char name[64] = {};
        Sci::GetLexerLanguage(g_editorWnd, name);
        return name;
    }

    // Typing as the user does: the text goes in at the caret and leaves the save point.
    void Type(const char* text) { Sci::ReplaceSel(g_editorWnd, text); }

    // Posts one key press with the given modifiers held and runs the message
    // loop the program runs: TranslateMessage then DispatchMessage.
    void PressKey(HWND target, UINT key, bool ctrl, bool alt = false)
    {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
        state[VK_MENU] = state[VK_RMENU] = alt ? 0x80 : 0;
        SetKeyboardState(state);
        const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
        Pump();
        PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
        Pump();
        state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        state[VK_MENU] = state[VK_RMENU] = 0;
        SetKeyboardState(state);
    }

    std::wstring folder_;
    HWND host_ = nullptr;
};

TEST_F(EditorHostTest, LexerFollowsTheFileName)
{
    const struct {
        const wchar_t* name;
        const char* lexer;
    } cases[] = {
        {L"main.PY", "python"},      {L"x.CMAKE", "cmake"},   {L"cmakelists.TXT", "cmake"},
        {L"README.MD", "markdown"},  {L"a.tsx", "cpp"},       {L"run.ps1", "powershell"},
        {L"go.bat", "batch"},        {L"x.sh", "bash"},       {L"p.json", "json"},
        {L"Makefile", ""},           {L".bashrc", ""},        {L"archive.tar.gz", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(File(c.name), "text\n");
        OpenFileInEditor(File(c.name));
        std::string lexer = LexerName();
        if (lexer == "null") lexer.clear();
        EXPECT_EQ(lexer, c.lexer) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(g_openFilePath, File(c.name));
    }
}

TEST_F(EditorHostTest, CppFileIsColouredByRole)
{
    WriteBytes(File(L"main.cpp"), "// note\nint main() { return 42; }\n");
    OpenFileInEditor(File(L"main.cpp"));
    EXPECT_EQ(Sci::GetStyleAt(g_editorWnd, 0), 2);   // line comment
    EXPECT_EQ(Sci::GetStyleAt(g_editorWnd, 8), 5);   // "int", a keyword
    EXPECT_EQ(Sci::StyleGetFore(g_editorWnd, 2), RGB(106, 153, 85));
    EXPECT_EQ(Sci::StyleGetFore(g_editorWnd, 5), RGB(86, 156, 214));
    EXPECT_TRUE(Sci::StyleGetBold(g_editorWnd, 5));
    EXPECT_EQ(Sci::StyleGetBack(g_editorWnd, 5), RGB(0x0E, 0x0A, 0x07));

    // A file with no lexer afterwards shows in the default colours.
    WriteBytes(File(L"notes.txt"), "int main\n");
    OpenFileInEditor(File(L"notes.txt"));
    EXPECT_EQ(Sci::GetStyleAt(g_editorWnd, 0), 0);
}

TEST_F(EditorHostTest, SixteenMebibytesOpenOneByteMoreIsRefused)
{
    const std::string limit(16777216, 'a');
    WriteBytes(File(L"limit.txt"), limit);
    OpenFileInEditor(File(L"limit.txt"));
    EXPECT_EQ(Sci::GetLength(g_editorWnd), 16777216);
    EXPECT_EQ(g_openFilePath, File(L"limit.txt"));

    WriteBytes(File(L"over.txt"), limit + "b");
    OpenFileInEditor(File(L"over.txt"));
    EXPECT_EQ(EditorBytes(), "(file too large to open)");
    EXPECT_TRUE(g_openFilePath.empty());
    EXPECT_FALSE(g_editorDirty);
    EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH");
    PressKey(g_editorWnd, 'S', true);
    EXPECT_EQ(ReadBytes(File(L"over.txt")).size(), 16777217u);
}

TEST_F(EditorHostTest, SavesAreByteExact)
{
    using namespace std::string_literals;
    const struct {
        const wchar_t* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {L"mixed.cpp", "a\r\nb\nc\r\n\nd", "a\r\nb\nc\r\n\nd"},
        {L"latin1.txt", "caf\xE9 au lait\n", "caf\xE9 au lait\n"},
        {L"bom.py", "\xEF\xBB\xBFprint(1)\r\n", "print(1)\r\n"},
        {L"bomonly.txt", "\xEF\xBB\xBF", ""},
        {L"utf16.txt", "\xFF\xFEh\0i\0\r\0\n\0"s, "\xFF\xFEh\0i\0\r\0\n\0"s},
        {L"zeros.bin", "ab\0\0cd\0"s, "ab\0\0cd\0"s},
        {L"empty.txt", "", ""},
    };
    for (const auto& c : cases) {
        const std::string label(c.name, c.name + wcslen(c.name));
        WriteBytes(File(c.name), c.bytes);
        OpenFileInEditor(File(c.name));
        EXPECT_EQ(EditorBytes(), c.shown) << label;
        EXPECT_EQ(g_openFilePath, File(c.name)) << label;
        SaveOpenFile();
        EXPECT_EQ(ReadBytes(File(c.name)), c.bytes) << label;
        EXPECT_FALSE(EditorSaveFailed()) << label;

        // An edit at the end goes after every byte that was read.
        Sci::GotoPos(g_editorWnd, Sci::GetLength(g_editorWnd));
        Type("Z");
        EXPECT_TRUE(g_editorDirty) << label;
        SaveOpenFile();
        EXPECT_FALSE(g_editorDirty) << label;
        EXPECT_EQ(ReadBytes(File(c.name)), c.bytes + "Z") << label;
    }
    // No temporary file is left beside the saved ones.
    EXPECT_EQ(FolderEntries(folder_).size(), std::size(cases));
}

TEST_F(EditorHostTest, CtrlSAndCtrlFTypeNothingIntoTheText)
{
    WriteBytes(File(L"keys.txt"), "alpha\n");
    OpenFileInEditor(File(L"keys.txt"));
    Type("x");
    PressKey(g_editorWnd, 'S', true);
    EXPECT_FALSE(g_editorDirty);
    EXPECT_FALSE(Sci::GetModify(g_editorWnd));
    EXPECT_EQ(ReadBytes(File(L"keys.txt")), "xalpha\n");

    PressKey(g_editorWnd, 'F', true);
    EXPECT_TRUE(IsWindowVisible(g_findEdit));
    EXPECT_EQ(GetFocus(), g_findEdit);
    EXPECT_FALSE(Sci::GetModify(g_editorWnd));
    EXPECT_EQ(EditorBytes(), "xalpha\n");
    PressKey(g_findEdit, VK_ESCAPE, false);
    EXPECT_FALSE(IsWindowVisible(g_findEdit));
    EXPECT_EQ(GetFocus(), g_editorWnd);

    // AltGr (Ctrl+Alt) is a character key, never Save.
    Type("y");
    PressKey(g_editorWnd, 'S', true, true);
    EXPECT_TRUE(g_editorDirty);
    EXPECT_EQ(ReadBytes(File(L"keys.txt")), "xalpha\n");
    PressKey(g_editorWnd, 'S', true);
    const std::string saved = ReadBytes(File(L"keys.txt"));
    EXPECT_EQ(saved.find('\x13'), std::string::npos);
    EXPECT_EQ(saved.find('\x06'), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 6), "alpha\n");
}

// Ctrl+letter keys the editor has no use for make control characters (Ctrl+W
// is 0x17, Ctrl+G 0x07, Ctrl+H a backspace); none of them is typed into the text.
TEST_F(EditorHostTest, CtrlLetterKeysTypeNoControlCharacters)
{
    WriteBytes(File(L"ctrl.txt"), "alpha\n");
    OpenFileInEditor(File(L"ctrl.txt"));
    Sci::GotoPos(g_editorWnd, 2);
    for (const char key : {'W', 'G', 'Q', 'E', 'R', 'B', 'H', 'K', 'N', 'O', 'P'}) {
        PressKey(g_editorWnd, static_cast<UINT>(key), true);
        EXPECT_EQ(EditorBytes(), "alpha\n") << "Ctrl+" << key;
    }
    EXPECT_FALSE(g_editorDirty);
    // Tab still types.
    PressKey(g_editorWnd, VK_TAB, false);
    EXPECT_EQ(EditorBytes(), "al\tpha\n");
}

// Enter and a paste write the line end the file already uses: an LF file
// (most of a git checkout) never gains a CR, a CR LF file stays CR LF, and a
// file without a line end takes the Windows default.
TEST_F(EditorHostTest, EnterAndPasteWriteTheFilesOwnLineEnd)
{
    const struct {
        const wchar_t* name;
        const char* bytes;
        const char* saved;
    } cases[] = {
        {L"lf.sh", "# project\n", "unsaved \na\nb# project\n"},
        {L"crlf.txt", "# project\r\n", "unsaved \r\na\r\nb# project\r\n"},
        {L"lf-again.md", "# project\nsecond\r\n", "unsaved \na\nb# project\nsecond\r\n"},
        {L"cr.txt", "# project\r", "unsaved \ra\rb# project\r"},
        {L"none.txt", "# project", "unsaved \r\na\r\nb# project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        WriteBytes(File(c.name), c.bytes);
        g_answers = {IDNO};
        OpenFileInEditor(File(c.name));
        g_answers.clear();
        Sci::GotoPos(g_editorWnd, 0);
        Type("unsaved ");
        PressKey(g_editorWnd, VK_RETURN, false);
        ASSERT_TRUE(OpenClipboard(host_));
        EmptyClipboard();
        const wchar_t pasted[] = L"a\r\nb";
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
        memcpy(GlobalLock(memory), pasted, sizeof pasted);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        PressKey(g_editorWnd, 'V', true);
        SaveOpenFile();
        EXPECT_EQ(ReadBytes(File(c.name)), c.saved);
    }
}

// Ctrl+S with nothing typed, after an agent rewrote the file, then Enter out
// of habit: the default button keeps both. On a close, two Enters the same.
TEST_F(EditorHostTest, EnterOnTheChangedOnDiskQuestionKeepsTheAgentsFile)
{
    const std::wstring path = File(L"agent.txt");
    WriteBytes(path, "original\n");
    OpenFileInEditor(path);
    WriteBytes(path, "agent wrote\n");
    TouchLater(path, 5);
    g_answers = {kPressEnter};
    PressKey(g_editorWnd, 'S', true);
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0].flags & MB_DEFMASK, UINT(MB_DEFBUTTON3));
    EXPECT_EQ(ReadBytes(path), "agent wrote\n");
    EXPECT_EQ(EditorBytes(), "original\n");

    Type("mine ");
    g_questions.clear();
    g_answers = {kPressEnter, kPressEnter};  // "Save the changes?", then the changed-on-disk question
    EXPECT_FALSE(ConfirmDiscardEditorChanges(host_));
    EXPECT_EQ(g_questions.size(), 2u);
    EXPECT_EQ(ReadBytes(path), "agent wrote\n");
    EXPECT_EQ(EditorBytes(), "mine original\n");
    EXPECT_TRUE(g_editorDirty);

    // Yes, chosen, still overwrites.
    g_answers = {IDYES};
    SaveOpenFile();
    EXPECT_EQ(ReadBytes(path), "mine original\n");
    EXPECT_FALSE(g_editorDirty);
}

// A file reached through a symbolic link has the stamp of its target, at the
// open and at the save alike, so its first save asks nothing.
TEST_F(EditorHostTest, AFileOpenedThroughALinkIsNotChangedOnDisk)
{
    const std::wstring target = File(L"target.txt");
    const std::wstring link = File(L"link.txt");
    WriteBytes(target, "through a link\n");
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this machine may not create symbolic links (" << GetLastError() << ")";
    // Wine 8 reports the link made but makes none.
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the link was reported made but is not there (Wine 8 has no symbolic links)";
    // The link's own times and size differ from the target's.
    TouchLater(target, 30);
    OpenFileInEditor(link);
    ASSERT_EQ(g_openFilePath, link);
    Type("typed ");
    SaveOpenFile();
    EXPECT_TRUE(g_questions.empty());
    EXPECT_FALSE(g_editorDirty);
    EXPECT_EQ(ReadBytes(link), "typed through a link\n");
}

TEST_F(EditorHostTest, FailedSaveKeepsTheMarkerAndTheOldBytes)
{
    WriteBytes(File(L"locked.txt"), "old bytes\n");
    OpenFileInEditor(File(L"locked.txt"));
    SetFileAttributesW(File(L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Type("new ");
    SaveOpenFile();
    EXPECT_TRUE(g_editorDirty);
    EXPECT_TRUE(Sci::GetModify(g_editorWnd));
    EXPECT_TRUE(EditorSaveFailed());
    EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   locked.txt  \u25CF  (save failed)");
    EXPECT_EQ(ReadBytes(File(L"locked.txt")), "old bytes\n");
    EXPECT_EQ(FolderEntries(folder_).size(), 1u);

    // Once the file can be written again the next save clears both notes.
    SetFileAttributesW(File(L"locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SaveOpenFile();
    EXPECT_FALSE(g_editorDirty);
    EXPECT_FALSE(EditorSaveFailed());
    EXPECT_EQ(ReadBytes(File(L"locked.txt")), "new old bytes\n");
}

TEST_F(EditorHostTest, FileChangedOnDiskIsNotOverwrittenUnasked)
{
    const std::wstring path = File(L"agent.txt");
    const struct {
        int answer;
        std::string onDisk;
        std::string inEditor;
        bool dirty;
    } cases[] = {
        {IDCANCEL, "agent wrote\n", "mine original\n", true},
        {IDNO, "agent wrote\n", "agent wrote\n", false},
        {IDYES, "mine original\n", "mine original\n", false},
    };
    for (const auto& c : cases) {
        WriteBytes(path, "original\n");
        OpenFileInEditor(path);
        Type("mine ");
        WriteBytes(path, "agent wrote\n");
        TouchLater(path, 5);
        g_questions.clear();
        g_answers = {c.answer};
        PressKey(g_editorWnd, 'S', true);
        ASSERT_EQ(g_questions.size(), 1u) << c.answer;
        EXPECT_EQ(g_questions[0].buttons, UINT(MB_YESNOCANCEL));
        EXPECT_NE(g_questions[0].text.find(L"agent.txt"), std::wstring::npos);
        EXPECT_EQ(ReadBytes(path), c.onDisk) << c.answer;
        EXPECT_EQ(EditorBytes(), c.inEditor) << c.answer;
        EXPECT_EQ(g_editorDirty, c.dirty) << c.answer;

        // Unless the user kept both apart, the next save does not ask again.
        g_questions.clear();
        g_editorDirty = false;
        if (c.answer != IDCANCEL) {
            SaveOpenFile();
            EXPECT_TRUE(g_questions.empty()) << c.answer;
        }
    }

    // A deleted file is also a change: it is asked about, and Yes writes it back.
    WriteBytes(path, "original\n");
    OpenFileInEditor(path);
    DeleteFileW(path.c_str());
    g_questions.clear();
    g_answers = {IDYES};
    SaveOpenFile();
    EXPECT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(ReadBytes(path), "original\n");
}

TEST_F(EditorHostTest, UnsavedTextIsAskedAboutBeforeAnotherFileOpens)
{
    WriteBytes(File(L"one.txt"), "one\n");
    WriteBytes(File(L"two.txt"), "two\n");
    const struct {
        int answer;
        std::wstring boundAfter;
        std::string oneOnDisk;
    } cases[] = {
        {IDCANCEL, File(L"one.txt"), "one\n"},
        {IDNO, File(L"two.txt"), "one\n"},
        {IDYES, File(L"two.txt"), "edit one\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(File(L"one.txt"), "one\n");
        g_editorDirty = false;
        OpenFileInEditor(File(L"one.txt"));
        Type("edit ");
        g_questions.clear();
        g_answers = {c.answer};
        OpenFileInEditor(File(L"two.txt"));
        ASSERT_EQ(g_questions.size(), 1u);
        EXPECT_EQ(g_questions[0].buttons, UINT(MB_YESNOCANCEL));
        EXPECT_NE(g_questions[0].text.find(L"one.txt"), std::wstring::npos);
        EXPECT_EQ(g_openFilePath, c.boundAfter) << c.answer;
        EXPECT_EQ(ReadBytes(File(L"one.txt")), c.oneOnDisk) << c.answer;
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(EditorBytes(), "edit one\n");
            EXPECT_TRUE(g_editorDirty);
        } else {
            EXPECT_EQ(EditorBytes(), "two\n");
            EXPECT_FALSE(g_editorDirty);
        }
    }

    // A clean editor is replaced without a question.
    g_questions.clear();
    OpenFileInEditor(File(L"one.txt"));
    EXPECT_TRUE(g_questions.empty());
}

TEST_F(EditorHostTest, UnsavedTextIsAskedAboutBeforeClosing)
{
    WriteBytes(File(L"close.txt"), "keep\n");
    OpenFileInEditor(File(L"close.txt"));
    EXPECT_TRUE(ConfirmDiscardEditorChanges(host_));
    EXPECT_TRUE(g_questions.empty());

    Type("more ");
    g_answers = {IDCANCEL, IDNO};
    EXPECT_FALSE(ConfirmDiscardEditorChanges(host_));
    EXPECT_TRUE(g_editorDirty);
    EXPECT_TRUE(ConfirmDiscardEditorChanges(host_));
    EXPECT_EQ(ReadBytes(File(L"close.txt")), "keep\n");

    // Yes saves; a save that fails keeps the window open.
    SetFileAttributesW(File(L"close.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    g_answers = {IDYES};
    EXPECT_FALSE(ConfirmDiscardEditorChanges(host_));
    SetFileAttributesW(File(L"close.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    g_answers = {IDYES};
    EXPECT_TRUE(ConfirmDiscardEditorChanges(host_));
    EXPECT_EQ(ReadBytes(File(L"close.txt")), "more keep\n");
    EXPECT_EQ(g_questions.size(), 4u);

    // Text typed into an editor bound to no file has nowhere to be saved: the
    // question offers only to drop it or to stay.
    WriteBytes(File(L"over.txt"), std::string(16777217, 'a'));
    OpenFileInEditor(File(L"over.txt"));
    Type("scratch ");
    g_questions.clear();
    g_answers = {IDCANCEL, IDOK};
    EXPECT_FALSE(ConfirmDiscardEditorChanges(host_));
    EXPECT_TRUE(ConfirmDiscardEditorChanges(host_));
    ASSERT_EQ(g_questions.size(), 2u);
    EXPECT_EQ(g_questions[0].buttons, UINT(MB_OKCANCEL));
}

TEST_F(EditorHostTest, FindWrapsAndEscapeCloses)
{
    WriteBytes(File(L"find.txt"), "Foo bar foo baz FOO\n");
    OpenFileInEditor(File(L"find.txt"));
    Sci::GotoPos(g_editorWnd, 0);
    PressKey(g_editorWnd, 'F', true);
    ASSERT_TRUE(IsWindowVisible(g_findEdit));
    SetWindowTextW(g_findEdit, L"foo");
    const intptr_t expected[] = {0, 8, 16, 0, 8};
    for (intptr_t start : expected) {
        PressKey(g_findEdit, VK_RETURN, false);
        EXPECT_EQ(Sci::GetSelectionStart(g_editorWnd), start);
        EXPECT_EQ(Sci::GetSelectionEnd(g_editorWnd), start + 3);
    }
    // A text that does not occur leaves the selection.
    SetWindowTextW(g_findEdit, L"absent");
    PressKey(g_findEdit, VK_RETURN, false);
    EXPECT_EQ(Sci::GetSelectionStart(g_editorWnd), 8);
    EXPECT_FALSE(Sci::GetModify(g_editorWnd));

    PressKey(g_findEdit, VK_ESCAPE, false);
    EXPECT_FALSE(IsWindowVisible(g_findEdit));
    EXPECT_EQ(GetFocus(), g_editorWnd);
    wchar_t kept[16] = {};
    GetWindowTextW(g_findEdit, kept, 16);
    EXPECT_STREQ(kept, L"absent");
}

// The editor inside the real Workbench: the window's close and the Save button
// reach the editor host.
TEST(EditorInWorkbench, CloseAsksAboutUnsavedTextAndSaveButtonSaves)
{
    const std::wstring folder = MakeTempFolder(L"torvex-editor-");
    const std::wstring path = folder + L"\\main.cpp";
    WriteBytes(path, "int main() {}\r\n");
    g_questions.clear();
    g_editorMessageBox = ScriptedMessageBox;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    OpenWorkbench(instance, owner, folder, L"", false);
    ASSERT_NE(g_workbenchWnd, nullptr);
    HWND workbench = g_workbenchWnd;
    OpenFileInEditor(path);
    Pump();
    auto title = [&] {
        wchar_t text[512] = {};
        GetWindowTextW(workbench, text, 512);
        return std::wstring(text);
    };
    EXPECT_EQ(title().substr(title().size() - 8), L"main.cpp");

    Sci::ReplaceSel(g_editorWnd, "// edited\r\n");
    EXPECT_EQ(title().substr(title().size() - 2), L" *");
    g_answers = {IDCANCEL};
    SendMessageW(workbench, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(IsWindow(workbench));
    EXPECT_EQ(g_questions.size(), 1u);
    EXPECT_TRUE(g_editorDirty);

    SendMessageW(workbench, WM_COMMAND, MAKEWPARAM(IDC_WB_SAVE, BN_CLICKED), reinterpret_cast<LPARAM>(g_saveButton));
    EXPECT_FALSE(g_editorDirty);
    EXPECT_EQ(title().substr(title().size() - 8), L"main.cpp");
    EXPECT_EQ(ReadBytes(path), "// edited\r\nint main() {}\r\n");

    Sci::ReplaceSel(g_editorWnd, "x");
    g_answers = {IDNO};
    SendMessageW(workbench, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(workbench));
    EXPECT_EQ(g_questions.size(), 2u);
    EXPECT_EQ(ReadBytes(path), "// edited\r\nint main() {}\r\n");
    // The console's close then finds nothing left to ask about.
    EXPECT_TRUE(ConfirmDiscardEditorChanges(owner));
    EXPECT_EQ(g_questions.size(), 2u);
    DestroyWindow(owner);
    Pump();
    RemoveTree(folder);
}

}  // namespace
