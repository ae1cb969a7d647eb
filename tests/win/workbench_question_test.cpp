// Questions about unsaved editor text, asked with the console, the Workbench
// (terminals running the stand-in shell) and the account window all open.
// While a question waits, the tests do in another window what a user could do
// there if it took input: close the Workbench, open another file and type,
// LAUNCH into the Workbench, close the console. Every question must hold every
// other window of the program, and whatever happened meanwhile, no file may end
// shorter or with text the user did not choose to save, and no unsaved text may
// go without a question.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "account/account.h"
#include "account/account_window.h"
#include "console/register_format.h"
#include "console_test_support.h"
#include "editor_test_support.h"
#include "host_window.h"
#include "pump.h"
#include "tree_test_support.h"
#include "workbench_test_support.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench_state.h"

namespace {

// ---- the question seam ----

struct Asked {
    std::wstring text;
    bool insideTreeDoubleClick;
};
std::vector<Asked> g_asked;
// One step per question, in the order they come: what the user does elsewhere
// while it waits, then the answer. Questions past the script are cancelled.
std::deque<std::function<int()>> g_steps;
int g_treeDoubleClickDepth = 0;
std::vector<LRESULT> g_treeDoubleClickResults;

BOOL CALLBACK CollectEnabled(HWND window, LPARAM param) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// The thread's windows that would take input now, the question's owner aside
// (a real message box disables its owner itself).
std::vector<HWND> EnabledBesides(HWND owner) {
    std::vector<HWND> enabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&enabled));
    std::erase(enabled, owner);
    return enabled;
}

int WINAPI ScriptedQuestion(HWND owner, LPCWSTR text, LPCWSTR, UINT) {
    g_asked.push_back({text, g_treeDoubleClickDepth > 0});
    EXPECT_TRUE(EnabledBesides(owner).empty()) << "another window takes input while asked: " << std::wstring(text).c_str();
    int answer = IDCANCEL;
    if (!g_steps.empty()) {
        const std::function<int()> step = std::move(g_steps.front());
        g_steps.pop_front();
        answer = step();
    }
    // A question that ended inside this one gave no window back early.
    EXPECT_TRUE(EnabledBesides(owner).empty()) << "after the work inside: " << std::wstring(text).c_str();
    return answer;
}

int WINAPI DropEverything(HWND, LPCWSTR, LPCWSTR, UINT buttons) {
    return (buttons & MB_TYPEMASK) == MB_OKCANCEL ? IDOK : IDNO;
}

bool AskedAbout(const wchar_t* name) {
    for (const Asked& asked : g_asked)
        if (asked.text.find(name) != std::wstring::npos) return true;
    return false;
}

// Counts the tree's double-click notices on the Workbench's stack and keeps
// what the Workbench answered to each.
LRESULT CALLBACK WatchTreeDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message != WM_NOTIFY || header->idFrom != IDC_WB_TREE || header->code != NM_DBLCLK)
        return DefSubclassProc(window, message, wParam, lParam);
    ++g_treeDoubleClickDepth;
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    --g_treeDoubleClickDepth;
    g_treeDoubleClickResults.push_back(result);
    return result;
}

const char kMainText[] = "int main() {}\r\n";
const char kNotesText[] = "notes\r\n";
const char kAgentText[] = "agent wrote this\r\n";

// ---- the program: console, Workbench and files ----

class QuestionTest : public testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Finish(); }

    // A console whose one project is the test folder, LAUNCH set to the
    // Workbench, and the Workbench opened from it.
    void Start() {
        console_test::DeleteSettingsKey();
        root_ = MakeTempFolder(L"torvex-question-");
        WriteBytes(File(L"main.cpp"), kMainText);
        WriteBytes(File(L"notes.txt"), kNotesText);
        WriteBytes(File(L"other.txt"), "other\r\n");
        console_test::WriteUnits(L"Projects", REG_MULTI_SZ, EncodeProjectRegister({{root_, L"claude"}}));
        console_ = console_test::CreateTestConsole();
        ASSERT_NE(console_, nullptr);
        // Shown as in the program: a question holds only windows that can take input.
        ShowWindow(console_, SW_SHOWNOACTIVATE);
        Command(IDC_RUN_IN_WORKBENCH);
        Command(IDC_WORKBENCH_BUTTON);
        ASSERT_NE(g_workbenchWnd, nullptr);
        g_asked.clear();
        g_steps.clear();
        g_treeDoubleClickResults.clear();
        g_treeDoubleClickDepth = 0;
        g_editorMessageBox = ScriptedQuestion;
    }

    void Finish() {
        g_steps.clear();
        g_editorMessageBox = DropEverything;
        console_test::CloseTestConsole(console_);
        PumpFor(50);
        g_editorMessageBox = MessageBoxW;
        g_shutdownBlockReasonCreate = ShutdownBlockReasonCreate;
        g_shutdownBlockReasonDestroy = ShutdownBlockReasonDestroy;
        RemoveTree(root_);
        console_test::DeleteSettingsKey();
    }

    std::wstring File(const wchar_t* name) const { return root_ + L"\\" + name; }
    void Command(int id) { SendMessageW(console_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // Opens the file and types one character into it; the editor's text then.
    std::string OpenAndType(const wchar_t* name, char typed) {
        OpenFileInEditor(File(name));
        EXPECT_EQ(g_openFilePath, File(name));
        SendMessageW(g_editorWnd, WM_CHAR, static_cast<WPARAM>(typed), 1);
        EXPECT_TRUE(g_editorDirty);
        return EditorBytes();
    }

    // What the user does in the other windows.
    void CloseWorkbench() {
        if (g_workbenchWnd) SendMessageW(g_workbenchWnd, WM_CLOSE, 0, 0);
    }
    void CloseConsole() {
        if (IsWindow(console_)) SendMessageW(console_, WM_CLOSE, 0, 0);
    }
    void Launch() { Command(IDC_LAUNCH); }
    // A double-click on a file of the tree's first level, through the message
    // queue as the mouse would send it. False when the display cannot place the pointer.
    bool DoubleClickInTree(const wchar_t* name) {
        const HTREEITEM root = TreeView_GetRoot(g_treeWnd);
        HTREEITEM item = nullptr;
        const std::vector<std::wstring> names = TreeChildTexts(g_treeWnd, root);
        HTREEITEM child = TreeView_GetChild(g_treeWnd, root);
        for (const std::wstring& text : names) {
            if (text == name) item = child;
            child = TreeView_GetNextSibling(g_treeWnd, child);
        }
        EXPECT_NE(item, nullptr) << "no tree item " << name;
        RECT label = {};
        TreeView_GetItemRect(g_treeWnd, item, &label, TRUE);
        const POINT at = Centre(label);
        if (!MovePointerTo(g_treeWnd, at)) return false;
        const LPARAM point = PointParam(at);
        PostMessageW(g_treeWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(g_treeWnd, WM_LBUTTONUP, 0, point);
        PostMessageW(g_treeWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        PostMessageW(g_treeWnd, WM_LBUTTONUP, 0, point);
        return true;
    }

    std::wstring root_;
    HWND console_ = nullptr;
};

// ---- from inside each question, what a user could do in another window ----

enum class Asker { ConsoleClose, WorkbenchClose, OpenFile, ChangedOnDisk };
enum class Meanwhile { CloseWorkbench, OpenNotesAndType, Launch, CloseConsole };
enum class Disk { Original, Typed, Agent };

struct MeanwhileCase {
    const char* name;
    Asker asker;
    Meanwhile meanwhile;
    int answer;           // to the first question, after what was done meanwhile
    Disk mainAfter;       // main.cpp on disk afterwards
    bool consoleOpen;
    bool workbenchOpen;
    const wchar_t* bound; // the editor's file afterwards; null when none
};

// main.cpp holds a typed character. A question about it waits; meanwhile the
// user acts elsewhere, answering any question that raises about main.cpp with
// Don't save; then the first question gets its answer. Any later question (the
// one about notes.txt) is cancelled.
TEST_F(QuestionTest, WhatHappensWhileAQuestionWaitsLosesAndWritesNothingUnasked) {
    using A = Asker;
    using M = Meanwhile;
    const MeanwhileCase cases[] = {
        // Closing the console asks about main.cpp.
        {"console: Workbench closed meanwhile, then Yes (once wrote 0 bytes)", A::ConsoleClose, M::CloseWorkbench, IDYES,
         Disk::Original, false, false, nullptr},
        {"console: notes.txt opened and typed, then Yes", A::ConsoleClose, M::OpenNotesAndType, IDYES, Disk::Original,
         true, true, L"notes.txt"},
        {"console: notes.txt opened and typed, then No", A::ConsoleClose, M::OpenNotesAndType, IDNO, Disk::Original,
         true, true, L"notes.txt"},
        {"console: LAUNCH meanwhile, then Yes", A::ConsoleClose, M::Launch, IDYES, Disk::Typed, false, false, nullptr},
        {"console: console closed meanwhile, then Yes", A::ConsoleClose, M::CloseConsole, IDYES, Disk::Original, false,
         false, nullptr},
        // Closing the Workbench asks about main.cpp.
        {"Workbench: Workbench closed meanwhile, then Yes", A::WorkbenchClose, M::CloseWorkbench, IDYES, Disk::Original,
         true, false, nullptr},
        {"Workbench: notes.txt opened and typed, then Yes", A::WorkbenchClose, M::OpenNotesAndType, IDYES,
         Disk::Original, true, true, L"notes.txt"},
        {"Workbench: notes.txt opened and typed, then No", A::WorkbenchClose, M::OpenNotesAndType, IDNO, Disk::Original,
         true, true, L"notes.txt"},
        {"Workbench: LAUNCH meanwhile, then Yes", A::WorkbenchClose, M::Launch, IDYES, Disk::Typed, true, false, nullptr},
        {"Workbench: console closed meanwhile, then Yes", A::WorkbenchClose, M::CloseConsole, IDYES, Disk::Original,
         false, false, nullptr},
        // Opening other.txt asks about main.cpp.
        {"open: Workbench closed meanwhile, then Yes", A::OpenFile, M::CloseWorkbench, IDYES, Disk::Original, true,
         false, nullptr},
        {"open: notes.txt opened and typed, then Yes", A::OpenFile, M::OpenNotesAndType, IDYES, Disk::Original, true,
         true, L"notes.txt"},
        {"open: notes.txt opened and typed, then No", A::OpenFile, M::OpenNotesAndType, IDNO, Disk::Original, true, true,
         L"notes.txt"},
        {"open: LAUNCH meanwhile, then Yes", A::OpenFile, M::Launch, IDYES, Disk::Typed, true, true, L"other.txt"},
        {"open: console closed meanwhile, then Yes", A::OpenFile, M::CloseConsole, IDYES, Disk::Original, false, false,
         nullptr},
        // Saving main.cpp after an agent rewrote it asks Overwrite / Reload / Cancel.
        {"changed on disk: Workbench closed meanwhile, then Yes", A::ChangedOnDisk, M::CloseWorkbench, IDYES,
         Disk::Agent, true, false, nullptr},
        {"changed on disk: notes.txt opened and typed, then Yes", A::ChangedOnDisk, M::OpenNotesAndType, IDYES,
         Disk::Agent, true, true, L"notes.txt"},
        {"changed on disk: notes.txt opened and typed, then No (reload)", A::ChangedOnDisk, M::OpenNotesAndType, IDNO,
         Disk::Agent, true, true, L"notes.txt"},
        {"changed on disk: LAUNCH meanwhile, then Yes", A::ChangedOnDisk, M::Launch, IDYES, Disk::Typed, true, true,
         L"main.cpp"},
        {"changed on disk: console closed meanwhile, then Yes", A::ChangedOnDisk, M::CloseConsole, IDYES, Disk::Agent,
         false, false, nullptr},
    };
    bool first = true;
    for (const MeanwhileCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            Finish();
            Start();
        }
        first = false;
        const std::string typedMain = OpenAndType(L"main.cpp", '1');
        if (c.asker == A::ChangedOnDisk) {
            WriteBytes(File(L"main.cpp"), kAgentText);
            TouchLater(File(L"main.cpp"), 5);
        }
        std::string typedNotes;
        g_steps.push_back([&] {
            switch (c.meanwhile) {
            case M::CloseWorkbench:
                g_steps.push_back([] { return IDNO; });
                CloseWorkbench();
                break;
            case M::OpenNotesAndType:
                g_steps.push_back([] { return IDNO; });
                typedNotes = OpenAndType(L"notes.txt", '2');
                break;
            case M::Launch:
                Launch();
                EXPECT_EQ(g_tabs.size(), 2u);
                break;
            case M::CloseConsole:
                g_steps.push_back([] { return IDNO; });
                CloseConsole();
                break;
            }
            return c.answer;
        });
        switch (c.asker) {
        case A::ConsoleClose: CloseConsole(); break;
        case A::WorkbenchClose: CloseWorkbench(); break;
        case A::OpenFile: OpenFileInEditor(File(L"other.txt")); break;
        case A::ChangedOnDisk:
            SendMessageW(g_workbenchWnd, WM_COMMAND, MAKEWPARAM(IDC_WB_SAVE, BN_CLICKED), 0);
            break;
        }
        PumpFor(50);

        EXPECT_TRUE(g_steps.empty()) << "a question the script waited for was not asked";
        const std::string expectedMain = c.mainAfter == Disk::Original ? kMainText
                                         : c.mainAfter == Disk::Typed  ? typedMain
                                                                       : kAgentText;
        EXPECT_EQ(ReadBytes(File(L"main.cpp")), expectedMain);
        EXPECT_EQ(ReadBytes(File(L"notes.txt")), kNotesText);
        EXPECT_EQ(IsWindow(console_) != FALSE, c.consoleOpen);
        EXPECT_EQ(g_workbenchWnd != nullptr, c.workbenchOpen);
        EXPECT_EQ(g_openFilePath, c.bound ? File(c.bound) : std::wstring());
        if (c.meanwhile == M::OpenNotesAndType) {
            // The text typed into notes.txt is still there, unsaved: no answer
            // given about main.cpp was taken for it.
            EXPECT_EQ(EditorBytes(), typedNotes);
            EXPECT_TRUE(g_editorDirty);
            // A close or an open that was to drop the editor's text asked about it.
            if (c.asker != A::ChangedOnDisk) {
                EXPECT_TRUE(AskedAbout(L"notes.txt"));
            }
        }
        // Every window is given back as it was.
        if (IsWindow(console_)) {
            EXPECT_TRUE(IsWindowEnabled(console_));
        }
        if (g_workbenchWnd) {
            EXPECT_TRUE(IsWindowEnabled(g_workbenchWnd));
        }
    }
}

// The console's question names one file and the Workbench changes the file
// while it waits: the answer is asked again for the file the editor holds now.
TEST_F(QuestionTest, TheConsolesQuestionIsAskedAgainForAnotherFile) {
    OpenAndType(L"main.cpp", '1');
    std::string typedNotes;
    g_steps = {[&] {
                   g_steps.push_front([] { return IDNO; });  // main.cpp's edit is dropped
                   typedNotes = OpenAndType(L"notes.txt", '2');
                   return IDYES;
               },
               [] { return IDNO; }};
    CloseConsole();
    ASSERT_EQ(g_asked.size(), 3u);
    EXPECT_NE(g_asked[0].text.find(L"main.cpp"), std::wstring::npos);
    EXPECT_NE(g_asked[1].text.find(L"main.cpp"), std::wstring::npos);
    EXPECT_NE(g_asked[2].text.find(L"notes.txt"), std::wstring::npos);
    // Don't save for notes.txt: the console closes and both files are as they were.
    EXPECT_FALSE(IsWindow(console_));
    EXPECT_EQ(ReadBytes(File(L"main.cpp")), kMainText);
    EXPECT_EQ(ReadBytes(File(L"notes.txt")), kNotesText);
}

// A double-click on a file asks nothing while the tree is busy with the click:
// the question comes once the tree has finished, and whatever the user then
// does elsewhere cannot pull the tree's items from under it. (Wine's tree did
// not crash on toggling a freed item; the fault shows here as a question asked
// inside the tree's notice and a tree told to go on with its own handling.)
TEST_F(QuestionTest, ADoubleClickInTheTreeAsksOnlyAfterTheTreeIsDone) {
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool consoleOpen;
        bool workbenchOpen;
        const wchar_t* bound;
    } cases[] = {
        {"nothing", [] {}, true, true, L"notes.txt"},
        {"LAUNCH rebuilds the tree", [this] { Launch(); }, true, true, L"notes.txt"},
        {"the console closes",
         [this] {
             g_steps.push_back([] { return IDNO; });
             CloseConsole();
         },
         false, false, nullptr},
        {"the Workbench closes",
         [this] {
             g_steps.push_back([] { return IDNO; });
             CloseWorkbench();
         },
         true, false, nullptr},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            Finish();
            Start();
        }
        first = false;
        OpenAndType(L"main.cpp", '1');
        SetWindowSubclass(g_workbenchWnd, WatchTreeDoubleClick, 98, 0);
        g_steps = {[&] {
            c.meanwhile();
            return IDNO;
        }};
        if (!DoubleClickInTree(L"notes.txt")) GTEST_SKIP() << "the display does not move the pointer";
        EXPECT_TRUE(PumpUntil([] { return g_steps.empty() && !g_asked.empty(); }));
        PumpFor(100);

        ASSERT_FALSE(g_asked.empty());
        EXPECT_NE(g_asked[0].text.find(L"main.cpp"), std::wstring::npos);
        for (const Asked& asked : g_asked) EXPECT_FALSE(asked.insideTreeDoubleClick) << asked.text.c_str();
        // The tree was told the double-click on a file was taken care of.
        ASSERT_EQ(g_treeDoubleClickResults.size(), 1u);
        EXPECT_NE(g_treeDoubleClickResults[0], 0);
        EXPECT_EQ(IsWindow(console_) != FALSE, c.consoleOpen);
        EXPECT_EQ(g_workbenchWnd != nullptr, c.workbenchOpen);
        EXPECT_EQ(g_openFilePath, c.bound ? File(c.bound) : std::wstring());
        EXPECT_EQ(ReadBytes(File(L"main.cpp")), kMainText);
    }
}

// Once the Workbench is gone, nothing of its editor is left for a later
// question or save to act on.
TEST_F(QuestionTest, ClosingTheWorkbenchTakesItsEditorStateAlong) {
    // A failed save, then the close answered with Don't save.
    OpenAndType(L"main.cpp", '1');
    SetFileAttributesW(File(L"main.cpp").c_str(), FILE_ATTRIBUTE_READONLY);
    SendMessageW(g_workbenchWnd, WM_COMMAND, MAKEWPARAM(IDC_WB_SAVE, BN_CLICKED), 0);
    SetFileAttributesW(File(L"main.cpp").c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(EditorSaveFailed());
    g_steps = {[] { return IDNO; }};
    CloseWorkbench();
    ASSERT_EQ(g_workbenchWnd, nullptr);

    EXPECT_EQ(g_editorWnd, nullptr);
    EXPECT_EQ(g_findEdit, nullptr);
    EXPECT_EQ(g_treeWnd, nullptr);
    EXPECT_EQ(g_chatInput, nullptr);
    EXPECT_EQ(g_saveButton, nullptr);
    EXPECT_TRUE(g_openFilePath.empty());
    EXPECT_FALSE(g_editorDirty);
    EXPECT_FALSE(EditorSaveFailed());
    // A save that still reaches the editor host writes nothing.
    SaveOpenFile();
    EXPECT_EQ(ReadBytes(File(L"main.cpp")), kMainText);
}

// Windows asks every top-level window before a log-off, a restart or a
// shutdown (an update's restart among them). While the editor holds unsaved
// text the program refuses at once, asking nothing and writing nothing, and
// gives Windows a reason naming the file; once the text is saved or dropped,
// or the log-off is called off, the reasons go.
std::map<HWND, std::wstring> g_blockReasons;
BOOL WINAPI RecordBlockReason(HWND window, LPCWSTR reason) {
    g_blockReasons[window] = reason;
    return TRUE;
}
BOOL WINAPI DropBlockReason(HWND window) {
    g_blockReasons.erase(window);
    return TRUE;
}

TEST_F(QuestionTest, ALogOffWaitsForUnsavedEditorText) {
    g_blockReasons.clear();
    g_shutdownBlockReasonCreate = RecordBlockReason;
    g_shutdownBlockReasonDestroy = DropBlockReason;
    const LPARAM kinds[] = {0, static_cast<LPARAM>(ENDSESSION_LOGOFF), ENDSESSION_CLOSEAPP};
    // True when every window of the program lets every kind of session end go ahead.
    const auto allowed = [&] {
        bool all = true;
        for (const HWND window : {console_, g_workbenchWnd}) {
            if (!window) continue;
            for (const LPARAM kind : kinds) all = SendMessageW(window, WM_QUERYENDSESSION, 0, kind) && all;
        }
        return all;
    };
    const auto refusedByEveryWindow = [&](const wchar_t* name) {
        for (const HWND window : {console_, g_workbenchWnd}) {
            for (const LPARAM kind : kinds) {
                EXPECT_FALSE(SendMessageW(window, WM_QUERYENDSESSION, 0, kind)) << kind;
                EXPECT_EQ(g_blockReasons[window], std::wstring(L"Unsaved changes in ") + name);
            }
        }
    };

    EXPECT_TRUE(allowed());
    EXPECT_TRUE(g_blockReasons.empty());

    // Refused, the file and the text as they were; called off, the reasons go.
    const std::string typed = OpenAndType(L"main.cpp", 'x');
    refusedByEveryWindow(L"main.cpp");
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(ReadBytes(File(L"main.cpp")), kMainText);
    EXPECT_EQ(EditorBytes(), typed);
    EXPECT_TRUE(g_editorDirty);
    SendMessageW(console_, WM_ENDSESSION, FALSE, 0);
    SendMessageW(g_workbenchWnd, WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(g_blockReasons.empty());
    EXPECT_TRUE(g_editorDirty);

    // Saved: allowed.
    refusedByEveryWindow(L"main.cpp");
    SendMessageW(g_workbenchWnd, WM_COMMAND, MAKEWPARAM(IDC_WB_SAVE, BN_CLICKED), 0);
    EXPECT_TRUE(g_blockReasons.empty());
    EXPECT_TRUE(allowed());
    EXPECT_EQ(ReadBytes(File(L"main.cpp")), typed);

    // Dropped by opening another file: allowed.
    OpenAndType(L"main.cpp", 'y');
    refusedByEveryWindow(L"main.cpp");
    g_steps = {[] { return IDNO; }};
    OpenFileInEditor(File(L"notes.txt"));
    EXPECT_TRUE(g_blockReasons.empty());
    EXPECT_TRUE(allowed());

    // Dropped with the Workbench: allowed.
    OpenAndType(L"notes.txt", 'z');
    refusedByEveryWindow(L"notes.txt");
    g_steps = {[] { return IDNO; }};
    CloseWorkbench();
    ASSERT_EQ(g_workbenchWnd, nullptr);
    EXPECT_TRUE(g_blockReasons.empty());
    EXPECT_TRUE(allowed());
    EXPECT_EQ(ReadBytes(File(L"notes.txt")), kNotesText);
}

// The account window is modal to the console. A question asked meanwhile by
// the Workbench holds the account window too, and afterwards the console is
// still disabled until the account window goes.
struct AccountLook {
    bool accountEnabled = false;
    bool consoleEnabled = true;
};
AccountLook g_accountLook;
HWND g_lookConsole = nullptr;

LRESULT CALLBACK LookAtWindows(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    g_accountLook = {IsWindowEnabled(g_accountWindow) != FALSE, IsWindowEnabled(g_lookConsole) != FALSE};
    SendMessageW(g_accountWindow, WM_CLOSE, 0, 0);
    return 0;
}

TEST_F(QuestionTest, AnOpenAccountWindowKeepsTheConsoleDisabledThroughAQuestion) {
    OpenAndType(L"main.cpp", '1');
    const HWND look = CreateTestHostWindow(L"TorvexQuestionTestLook", L"look", WS_POPUP, 1, 1, LookAtWindows);
    ASSERT_NE(look, nullptr);
    g_lookConsole = console_;
    g_accountLook = {};
    bool accountHeld = false;
    g_steps = {[&] {
        accountHeld = g_accountWindow && !IsWindowEnabled(g_accountWindow);
        return IDCANCEL;
    }};
    // Handled by the account window's own loop, in this order.
    PostMessageW(g_workbenchWnd, WM_CLOSE, 0, 0);
    PostMessageW(look, WM_APP, 0, 0);
    ShowAccountWindow(GetModuleHandleW(nullptr), console_);

    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_TRUE(accountHeld);
    EXPECT_TRUE(g_accountLook.accountEnabled);
    EXPECT_FALSE(g_accountLook.consoleEnabled);
    EXPECT_TRUE(IsWindowEnabled(console_));
    EXPECT_NE(g_workbenchWnd, nullptr);
    DestroyWindow(look);
}

}  // namespace
