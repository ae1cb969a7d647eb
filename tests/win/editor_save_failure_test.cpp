// Saves and reloads that fail part of the way, with a real Scintilla window:
// a replace that stops half-way loses no text, and a reload that cannot read
// the file says so and keeps the editor's text.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <Scintilla.h>

#include "tests/win/editor_test_support.h"
#include "tests/win/host_window.h"
#include "tests/win/pump.h"
#include "tests/win/test_files.h"
#include "workbench/editor_host.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench_state.h"

namespace {

// Opens path for writing and shares it with no one, as another program that
// holds the file does.
HANDLE HoldFile(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The name the header gives for the file that holds the text, or empty.
std::wstring KeptNameInHeader()
{
    const std::wstring header = EditorHeaderText();
    const std::wstring lead = L"text kept in ";
    const size_t at = header.find(lead);
    if (at == std::wstring::npos) return {};
    const size_t end = header.find(L')', at);
    return header.substr(at + lead.size(), end - at - lead.size());
}

// ---- the replace step's stand-in ----

// What the replace did to the original before it failed, and what another
// program did with the freed name.
enum class Original { Untouched, Deleted, MovedAside, Held, DeletedThenHeldAnew, DeletedThenWrittenAnew };

// The bytes another program puts under the name.
const char kOthersBytes[] = "another program's own file\n";

struct ReplaceFailure {
    DWORD error;
    Original original;
};
ReplaceFailure g_failure{};
HANDLE g_held = INVALID_HANDLE_VALUE;

BOOL WINAPI FailingReplace(LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)
{
    switch (g_failure.original) {
    case Original::Untouched:
        break;
    case Original::Deleted:
        DeleteFileW(replaced);
        break;
    case Original::MovedAside:
        // 1177 leaves the original under a name of the platform's own; here one
        // outside the folder, which the test removes.
        MoveFileExW(replaced, TempPath(L"torvex-replaced-aside").c_str(), MOVEFILE_REPLACE_EXISTING);
        break;
    case Original::Held:
        g_held = HoldFile(replaced);
        break;
    case Original::DeletedThenHeldAnew: {
        // Someone else puts a file of their own under the freed name and keeps it open.
        DeleteFileW(replaced);
        g_held = HoldFile(replaced);
        DWORD wrote = 0;
        WriteFile(g_held, kOthersBytes, sizeof kOthersBytes - 1, &wrote, nullptr);
        break;
    }
    case Original::DeletedThenWrittenAnew:
        DeleteFileW(replaced);
        WriteBytes(replaced, kOthersBytes);
        break;
    }
    SetLastError(g_failure.error);
    return FALSE;
}

void ReleaseHeld()
{
    if (g_held != INVALID_HANDLE_VALUE) CloseHandle(g_held);
    g_held = INVALID_HANDLE_VALUE;
}

class EditorSaveFailureTest : public testing::Test {
protected:
    void SetUp() override
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        Scintilla_RegisterClasses(instance);
        folder_ = MakeTempFolder(L"torvex-save-failure-");
        host_ = CreateTestHostWindow(L"TorvexSaveFailureHost", L"host", WS_OVERLAPPEDWINDOW, 900, 600, EditorHostWndProc);
        g_workbenchWnd = host_;
        g_workbenchDpi = 96;
        g_editorDirty = false;
        g_editorWnd = CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 0, 880, 500, host_,
                                      reinterpret_cast<HMENU>(IDC_WB_EDITOR), instance, nullptr);
        ApplyBaseEditorStyle();
        g_questions.clear();
        g_answers.clear();
        g_editorMessageBox = ScriptedMessageBox;
    }

    void TearDown() override
    {
        ReleaseHeld();
        g_replaceFileStep = ReplaceFileW;
        g_saveTempWrittenHook = nullptr;
        DeleteFileW(TempPath(L"torvex-replaced-aside").c_str());
        g_editorMessageBox = MessageBoxW;
        g_editorDirty = false;
        DestroyWindow(host_);
        PumpFor(20);
        g_workbenchWnd = nullptr;
        g_editorWnd = nullptr;
        RemoveTree(folder_);
    }

    std::wstring File(const wchar_t* name) const { return folder_ + L"\\" + name; }

    void Type(const char* text) { Sci::ReplaceSel(g_editorWnd, text); }

    std::wstring folder_;
    HWND host_ = nullptr;
};

// ReplaceFileW fails half-way in three ways. 1175: nothing was replaced.
// 1176 without a backup name: the original is gone and the new bytes are only
// in the temporary file. 1177: the original was moved aside and the temporary
// file was not moved in. Whatever happens next, the new text is on disk under
// the file's name or under the name the header shows, or the save failed and
// the old file is whole; nothing else is left behind. A file another program
// put under the freed name is never replaced unasked, now or at the next save.
TEST_F(EditorSaveFailureTest, AReplaceThatStopsHalfWayLosesNoText)
{
    const struct {
        const char* label;
        ReplaceFailure failure;
        bool saved;     // the new text is under the file's name
        bool keptCopy;  // the new text is under the name the header shows
        bool othersFile;  // another program's file is under the name afterwards
    } cases[] = {
        {"1175", {ERROR_UNABLE_TO_REMOVE_REPLACED, Original::Untouched}, false, false, false},
        {"1176", {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Original::Deleted}, true, false, false},
        {"1177", {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Original::MovedAside}, true, false, false},
        {"1176, name taken and held", {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Original::DeletedThenHeldAnew}, false, true,
         true},
        {"1176, name taken", {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Original::DeletedThenWrittenAnew}, false, true, true},
        {"1177, original held", {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Original::Held}, false, true, false},
    };
    const std::wstring path = File(L"main.cpp");
    const std::string typed = "new old text\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RemoveTree(folder_);
        CreateDirectoryW(folder_.c_str(), nullptr);
        WriteBytes(path, "old text\n");
        g_answers = {IDNO};  // drops what the last case left unsaved
        OpenFileInEditor(path);
        g_answers.clear();
        Type("new ");
        ASSERT_EQ(EditorBytes(), typed);

        g_failure = c.failure;
        g_replaceFileStep = FailingReplace;
        SaveOpenFile();
        g_replaceFileStep = ReplaceFileW;

        const std::wstring kept = KeptNameInHeader();
        EXPECT_EQ(ReadBytes(path) == typed, c.saved) << ReadBytes(path);
        EXPECT_EQ(!kept.empty(), c.keptCopy);
        if (!kept.empty()) {
            EXPECT_EQ(ReadBytes(File(kept.c_str())), typed);
        }
        EXPECT_EQ(g_editorDirty, !c.saved);
        EXPECT_EQ(EditorBytes(), typed);
        if (!c.saved && !c.keptCopy) {
            EXPECT_EQ(ReadBytes(path), "old text\n");
        }

        // Only the file itself and the one copy the header names are there.
        std::vector<std::wstring> expected = {L"main.cpp"};
        if (!kept.empty()) expected.push_back(kept);
        std::vector<std::wstring> entries = FolderEntries(folder_);
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries, expected);

        if (c.saved) {
            EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   main.cpp");
        } else if (c.keptCopy) {
            EXPECT_EQ(EditorHeaderText(),
                      L"\u2699 WORKBENCH   main.cpp  \u25CF  (save failed; text kept in " + kept + L")");
        } else {
            EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   main.cpp  \u25CF  (save failed)");
        }

        // Once the file is free again, the next save puts the text in place,
        // without a question about a change that this save made itself. The
        // other program's file is asked about: Cancel keeps it, Yes replaces it.
        ReleaseHeld();
        g_questions.clear();
        if (c.othersFile) {
            EXPECT_EQ(ReadBytes(path), kOthersBytes);
            g_answers = {IDCANCEL};
            SaveOpenFile();
            EXPECT_EQ(g_questions.size(), 1u);
            EXPECT_EQ(ReadBytes(path), kOthersBytes);
            EXPECT_TRUE(g_editorDirty);
            g_questions.clear();
            g_answers = {IDYES};
            SaveOpenFile();
            EXPECT_EQ(g_questions.size(), 1u);
        } else {
            SaveOpenFile();
            EXPECT_TRUE(g_questions.empty());
        }
        EXPECT_EQ(ReadBytes(path), typed);
        EXPECT_FALSE(g_editorDirty);
        EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   main.cpp");
    }
}

// ---- another program's write racing a save ----

enum class Race { WhileTheTempFileIsWritten, JustAfterTheReplace, TimeTouchedByTheReplace };
Race g_race{};
std::wstring g_racedPath;
const char kAgentsBytes[] = "agent wrote during the save\n";

void WriteAsAnAgent(const wchar_t* path)
{
    g_saveTempWrittenHook = nullptr;  // once
    WriteBytes(path, kAgentsBytes);
}

BOOL WINAPI ReplaceThenRace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID)
{
    const BOOL done = ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr);
    if (g_race == Race::JustAfterTheReplace) WriteBytes(replaced, kAgentsBytes);
    if (g_race == Race::TimeTouchedByTheReplace) TouchLater(replaced, 7);
    return done;
}

// ---- the tests ----

// "No" in the changed-on-disk question reloads the file; when it cannot be
// read, the header says so and the editor keeps its text and its marker.
TEST_F(EditorSaveFailureTest, AFailedReloadSaysSoAndKeepsTheText)
{
    enum class Change { TooLarge, Held, Deleted };
    const struct {
        const char* label;
        Change change;
    } cases[] = {{"over 16 MiB", Change::TooLarge}, {"held by another program", Change::Held},
                 {"deleted", Change::Deleted}};
    const std::wstring path = File(L"agent.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReleaseHeld();
        WriteBytes(path, "original\n");
        g_answers = {IDNO};  // drops the last case's text
        OpenFileInEditor(path);
        g_answers.clear();
        Type("mine ");
        switch (c.change) {
        case Change::TooLarge:
            WriteBytes(path, std::string(16777217, 'a'));
            break;
        case Change::Held:
            WriteBytes(path, "agent wrote\n");
            g_held = HoldFile(path);
            ASSERT_NE(g_held, INVALID_HANDLE_VALUE);
            break;
        case Change::Deleted:
            DeleteFileW(path.c_str());
            break;
        }
        g_questions.clear();
        g_answers = {IDNO};
        SaveOpenFile();
        ASSERT_EQ(g_questions.size(), 1u);
        EXPECT_EQ(EditorBytes(), "mine original\n");
        EXPECT_TRUE(g_editorDirty);
        EXPECT_TRUE(Sci::GetModify(g_editorWnd));
        EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   agent.txt  \u25CF  (reload failed)");
    }
    ReleaseHeld();

    // A reload that works clears the note.
    WriteBytes(path, "agent wrote\n");
    g_answers = {IDNO};
    SaveOpenFile();
    EXPECT_EQ(EditorBytes(), "agent wrote\n");
    EXPECT_FALSE(g_editorDirty);
    EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   agent.txt");
}

// An agent's write that lands while a save writes its temporary file, or just
// after the replace, is never taken as the save's own: the save, or the next
// one, asks instead of overwriting it. A replace that only touches the time
// leaves the same bytes, and the next save asks nothing.
TEST_F(EditorSaveFailureTest, AnotherProgramsWriteDuringASaveIsAskedAbout)
{
    const struct {
        const char* label;
        Race race;
        bool savedFirst;     // the first save put the editor's text in place
        bool nextSaveAsks;
    } cases[] = {
        {"while the temporary file is written", Race::WhileTheTempFileIsWritten, false, true},
        {"just after the replace", Race::JustAfterTheReplace, true, true},
        {"the replace touches the time", Race::TimeTouchedByTheReplace, true, false},
    };
    const std::wstring path = File(L"race.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(path, "old text\n");
        g_answers = {IDNO};
        OpenFileInEditor(path);
        g_answers.clear();
        Type("mine ");
        g_race = c.race;
        if (c.race == Race::WhileTheTempFileIsWritten) g_saveTempWrittenHook = WriteAsAnAgent;
        g_replaceFileStep = ReplaceThenRace;
        g_questions.clear();
        g_answers = {IDCANCEL};
        SaveOpenFile();
        g_replaceFileStep = ReplaceFileW;
        g_saveTempWrittenHook = nullptr;

        if (c.savedFirst) {
            EXPECT_TRUE(g_questions.empty());
            EXPECT_FALSE(g_editorDirty);
        } else {
            // Asked about at once; Cancel keeps both.
            EXPECT_EQ(g_questions.size(), 1u);
            EXPECT_EQ(ReadBytes(path), kAgentsBytes);
            EXPECT_TRUE(g_editorDirty);
        }
        EXPECT_EQ(EditorBytes(), "mine old text\n");

        const std::string onDisk = ReadBytes(path);
        g_questions.clear();
        g_answers = {IDCANCEL};
        SaveOpenFile();
        EXPECT_EQ(g_questions.size(), c.nextSaveAsks ? 1u : 0u);
        EXPECT_EQ(ReadBytes(path), c.nextSaveAsks ? onDisk : "mine old text\n");
        std::vector<std::wstring> entries = FolderEntries(folder_);
        EXPECT_EQ(entries, std::vector<std::wstring>{L"race.txt"});
    }
}

// The header names the file that holds the text only after the save that kept
// it: a later save that fails for an ordinary reason, or a failed reload,
// names no copy that lacks the newest edits.
TEST_F(EditorSaveFailureTest, TheHeaderNamesOnlyWhatTheLatestSaveKept)
{
    const std::wstring path = File(L"notes.txt");
    WriteBytes(path, "old text\n");
    OpenFileInEditor(path);
    const auto keepACopy = [&] {
        Type("new ");
        g_failure = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Original::Held};
        g_replaceFileStep = FailingReplace;
        SaveOpenFile();
        g_replaceFileStep = ReplaceFileW;
        ReleaseHeld();
        ASSERT_FALSE(KeptNameInHeader().empty());
    };

    keepACopy();
    Type("more ");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    SaveOpenFile();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   notes.txt  \u25CF  (save failed)");

    keepACopy();
    WriteBytes(path, std::string(16777217, 'a'));
    g_answers = {IDNO};
    SaveOpenFile();
    EXPECT_EQ(EditorHeaderText(), L"\u2699 WORKBENCH   notes.txt  \u25CF  (reload failed)");
}

}  // namespace
