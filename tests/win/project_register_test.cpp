// The project register against the real registry and list: load, save, ADD,
// REMOVE and SET CMD with their status texts.
#include <windows.h>

#include <objbase.h>
#include <gtest/gtest.h>

#include "console_test_support.h"

using namespace console_test;
using namespace std::string_literals;

namespace {

// The command a row gets when it is stored without a separator, and when it is added with an empty
// command box.
const std::wstring kDefault = L"claude --dangerously-skip-permissions";

// Each test starts with no settings key and reset console globals. StartWith stores the register
// before creating the console, so the console loads it.
class RegisterFixture : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ResetConsoleGlobals();
    }
    void TearDown() override {
        CloseTestConsole(console_);
        DeleteSettingsKey();
    }
    void StartWith(const std::vector<ProjectEntry>& projects) {
        const std::wstring units = EncodeProjectRegister(projects);
        WriteUnits(L"Projects", REG_MULTI_SZ, units);
        console_ = CreateTestConsole();
        ASSERT_NE(console_, nullptr);
    }
    void Mark(std::initializer_list<int> rows) {
        SendMessageW(g_projectList, LB_SETSEL, FALSE, -1);
        for (int row : rows) SendMessageW(g_projectList, LB_SETSEL, TRUE, row);
    }
    // Empty when the value is missing or is not REG_MULTI_SZ, so a wrong type cannot match a
    // non-empty expectation.
    std::vector<BYTE> StoredProjects() {
        std::vector<BYTE> bytes;
        DWORD type = 0;
        if (!ReadValue(L"Projects", bytes, type) || type != REG_MULTI_SZ) return {};
        return bytes;
    }
    HWND console_ = nullptr;
};

// --- Loading ---------------------------------------------------------------

struct LoadCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    std::vector<ProjectEntry> expected;
};

std::vector<BYTE> Bytes(const std::wstring& units) { return UnitsAsBytes(units); }

// One extra byte makes the size odd, so the last half code unit must be dropped on load.
std::vector<BYTE> WithOddByte(const std::wstring& units) {
    std::vector<BYTE> bytes = UnitsAsBytes(units);
    bytes.push_back(0x41);
    return bytes;
}

// Per the expected entries: NUL ends an entry and the first 0x1F splits path from command, with
// later 0x1F units kept in the command. Missing terminators are tolerated and an empty string ends
// the list, so D:\b is lost. REG_SZ and too-short values give nothing, and no separator gives
// kDefault.
std::vector<LoadCase> LoadCases() {
    return {
        {"wellFormed", REG_MULTI_SZ, Bytes(L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex\0\0"s),
         {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        {"noFinalTerminator", REG_MULTI_SZ, Bytes(L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex\0"s),
         {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        {"noTerminatorsAtAll", REG_MULTI_SZ, Bytes(L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex"s),
         {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        {"separatorInCommand", REG_MULTI_SZ, Bytes(L"C:\\a\x1Fx\x1Fy\0\0"s), {{L"C:\\a", L"x\x1Fy"}}},
        {"noSeparator", REG_MULTI_SZ, Bytes(L"C:\\a\0\0"s), {{L"C:\\a", kDefault}}},
        {"endsInSeparator", REG_MULTI_SZ, Bytes(L"C:\\a\x1F\0\0"s), {{L"C:\\a", L""}}},
        {"emptyStringInTheMiddle", REG_MULTI_SZ, Bytes(L"C:\\a\x1Fx\0\0D:\\b\x1Fy\0\0"s), {{L"C:\\a", L"x"}}},
        {"regSz", REG_SZ, Bytes(L"C:\\a\x1Fx\0"s), {}},
        {"zeroBytes", REG_MULTI_SZ, {}, {}},
        {"oneByte", REG_MULTI_SZ, {0x43}, {}},
        {"oddLastByteDropped", REG_MULTI_SZ, WithOddByte(L"C:\\a\x1Fx"s), {{L"C:\\a", L"x"}}},
        {"onlyTerminator", REG_MULTI_SZ, Bytes(L"\0"s), {}},
    };
}

class LoadRegister : public RegisterFixture, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRegister, StoredValueGivesTheExpectedEntries) {
    const LoadCase& c = GetParam();
    WriteValue(L"Projects", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    // A stale entry shows that loading replaces the register rather than appending to it.
    g_projects = {{L"stale", L"stale"}};
    LoadProjectRegister();
    ASSERT_EQ(g_projects.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(g_projects[i].path, c.expected[i].path);
        EXPECT_EQ(g_projects[i].command, c.expected[i].command);
    }
}

// Each case is named after LoadCase::name in the test output.
INSTANTIATE_TEST_SUITE_P(Stored, LoadRegister, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(RegisterFixture, MissingKeyGivesEmptyRegisterAndPlaceholder) {
    g_projects = {{L"stale", L"stale"}};
    LoadProjectRegister();
    EXPECT_TRUE(g_projects.empty());
    EXPECT_EQ(g_websiteUrl, kPlaceholderWebsiteUrl);
}

TEST_F(RegisterFixture, WebsiteUrlReplacesThePlaceholderOnlyWhenUsable) {
    const std::wstring longest(1023, L'u');  // with its terminator exactly 2048 bytes
    // Only a non-empty REG_SZ that fits in 2048 bytes replaces the default, with or without a
    // terminator. 1023 units plus a terminator fit exactly, while 1024 plus one make 2050 bytes
    // and are refused.
    const StringValueCase cases[] = {
        {"plain", REG_SZ, L"https://example.test/\0"s, L"https://example.test/"},
        {"unterminated", REG_SZ, L"https://example.test/"s, L"https://example.test/"},
        {"empty", REG_SZ, L"\0"s, kPlaceholderWebsiteUrl},
        {"expandSz", REG_EXPAND_SZ, L"https://example.test/\0"s, kPlaceholderWebsiteUrl},
        {"fillsTheBuffer", REG_SZ, longest + L'\0', longest},
        {"tooLong", REG_SZ, std::wstring(1024, L'u') + L'\0', kPlaceholderWebsiteUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so that an earlier case's URL cannot carry over.
        DeleteSettingsKey();
        ResetConsoleGlobals();
        WriteUnits(L"WebsiteUrl", c.type, c.units);
        LoadProjectRegister();
        EXPECT_EQ(g_websiteUrl, c.expected);
    }
}

TEST_F(RegisterFixture, WebsiteUrlIsReadEvenWhenProjectsIsUnreadable) {
    // Projects as REG_SZ is unreadable as a register, yet loading goes on to read the URL.
    WriteUnits(L"Projects", REG_SZ, L"C:\\a\0"s);
    WriteUnits(L"WebsiteUrl", REG_SZ, L"https://example.test/\0"s);
    LoadProjectRegister();
    EXPECT_TRUE(g_projects.empty());
    EXPECT_EQ(g_websiteUrl, L"https://example.test/");
}

// --- Saving ----------------------------------------------------------------

TEST_F(RegisterFixture, SaveWritesTheExactStoredForm) {
    // A repeated path with an empty command and a non-ASCII path are saved exactly as given.
    g_projects = {{L"C:\\a", L"claude"}, {L"D:\\b \x00E9", L"x\x1Fy"}, {L"C:\\a", L""}};
    SaveProjectRegister();
    // Each entry is written as path, 0x1F, command and NUL, and one more NUL ends the list.
    EXPECT_EQ(StoredProjects(), Bytes(L"C:\\a\x1F" L"claude\0D:\\b \x00E9\x1Fx\x1Fy\0C:\\a\x1F\0\0"s));
    g_projects.clear();
    SaveProjectRegister();
    // An empty register is stored as a single NUL unit, two zero bytes, and loads back as empty.
    EXPECT_EQ(StoredProjects(), (std::vector<BYTE>{0, 0}));
    LoadProjectRegister();
    EXPECT_TRUE(g_projects.empty());
}

// --- ADD -------------------------------------------------------------------

std::wstring g_pickedFolder;
// Takes the place of the folder dialog. An empty result counts as a cancel.
std::wstring PickTestFolder(HWND) { return g_pickedFolder; }

// The picked path is kept as given, trailing backslash included. The status names its last folder,
// "proj", and the marks move to the new row only.
TEST_F(RegisterFixture, AddAppendsSavesAndMarksOnlyTheNewRow) {
    StartWith({{L"C:\\a", L"codex"}, {L"C:\\b", L"codex"}});
    SetFolderPicker(PickTestFolder);
    g_pickedFolder = L"C:\\work\\proj\\";
    SetWindowTextW(g_commandBox, L"aider");
    Mark({0, 1});
    SendMessageW(console_, WM_COMMAND, IDC_ADD, 0);
    ASSERT_EQ(g_projects.size(), 3u);
    EXPECT_EQ(g_projects[2].path, L"C:\\work\\proj\\");
    EXPECT_EQ(g_projects[2].command, L"aider");
    EXPECT_EQ(GetMarkedIndices(), std::vector<int>{2});
    EXPECT_EQ(ListRowText(2), L"C:\\work\\proj\\");
    EXPECT_EQ(g_statusText, L"Added: proj  \x203A  aider");
    EXPECT_EQ(StoredProjects(), Bytes(EncodeProjectRegister(g_projects)));
}

// An empty box stores kDefault but is not filled with it.
TEST_F(RegisterFixture, AddWithEmptyBoxStoresTheDefaultAndLeavesTheBoxEmpty) {
    StartWith({});
    SetFolderPicker(PickTestFolder);
    g_pickedFolder = L"C:\\p";
    SetWindowTextW(g_commandBox, L"");
    AddProject(console_);
    ASSERT_EQ(g_projects.size(), 1u);
    EXPECT_EQ(g_projects[0].command, kDefault);
    EXPECT_EQ(GetWindowString(g_commandBox), L"");
    EXPECT_EQ(g_statusText, L"Added: p  \x203A  " + kDefault);
}

// A duplicate is the same path, compared ignoring ASCII case, with the same command. The status
// quotes the path as picked, and nothing is saved.
TEST_F(RegisterFixture, AddOfTheSameProjectIgnoresAsciiCaseOfThePath) {
    StartWith({{L"C:\\Work\\Proj", L"codex"}});
    SetFolderPicker(PickTestFolder);
    g_pickedFolder = L"c:\\work\\PROJ";
    SetWindowTextW(g_commandBox, L"codex");
    const std::vector<BYTE> before = StoredProjects();
    AddProject(console_);
    EXPECT_EQ(g_projects.size(), 1u);
    EXPECT_EQ(g_statusText, L"Already in the register: c:\\work\\PROJ");
    EXPECT_EQ(StoredProjects(), before);
    // The same folder with another command, or blanks, is a second project.
    SetWindowTextW(g_commandBox, L"  ");
    AddProject(console_);
    ASSERT_EQ(g_projects.size(), 2u);
    EXPECT_EQ(g_projects[1].command, L"  ");
}

// A cancelled pick leaves the register, the status and the change flag untouched.
TEST_F(RegisterFixture, AddWithNothingPickedChangesNothing) {
    StartWith({{L"C:\\a", L"codex"}});
    SetFolderPicker(PickTestFolder);
    g_pickedFolder.clear();
    g_statusText = L"before";
    AddProject(console_);
    EXPECT_EQ(g_projects.size(), 1u);
    EXPECT_EQ(g_statusText, L"before");
    EXPECT_FALSE(g_registerChanged);
}

// The real folder dialog, cancelled from inside its modal loop.
VOID CALLBACK CancelFolderDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
            return TRUE;
        },
        0);
    (void)timer;
}

TEST_F(RegisterFixture, RealFolderDialogCancelledAddsNothing) {
    // The shell folder dialog needs COM on this thread, initialised as a single-threaded
    // apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    StartWith({});
    // A thread timer with no window: it fires every 300 ms until it is killed after AddProject
    // returns.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, CancelFolderDialog);
    g_statusText = L"before";
    AddProject(console_);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_projects.empty());
    EXPECT_EQ(g_statusText, L"before");
    CoUninitialize();
}

// --- REMOVE ----------------------------------------------------------------

TEST_F(RegisterFixture, RemoveClosesTheGapsAndMarksNothing) {
    // Rows 1 and 3 go, and the rows behind them shift down. The list then matches the register, no
    // mark remains and the command box keeps its text.
    StartWith({{L"C:\\0", L"a"}, {L"C:\\1", L"b"}, {L"C:\\2", L"c"}, {L"C:\\3", L"d"}, {L"C:\\4", L"e"}});
    SetWindowTextW(g_commandBox, L"kept");
    Mark({1, 3});
    SendMessageW(console_, WM_COMMAND, IDC_REMOVE, 0);
    ASSERT_EQ(g_projects.size(), 3u);
    EXPECT_EQ(g_projects[0].path, L"C:\\0");
    EXPECT_EQ(g_projects[1].path, L"C:\\2");
    EXPECT_EQ(g_projects[2].path, L"C:\\4");
    EXPECT_EQ(SendMessageW(g_projectList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(GetMarkedIndices().empty());
    EXPECT_EQ(GetWindowString(g_commandBox), L"kept");
    EXPECT_EQ(g_statusText, L"Removed 2 project(s).");
    EXPECT_EQ(StoredProjects(), Bytes(EncodeProjectRegister(g_projects)));
}

TEST_F(RegisterFixture, RemoveWithNothingMarked) {
    StartWith({{L"C:\\0", L"a"}});
    Mark({});
    RemoveMarkedProjects(console_);
    EXPECT_EQ(g_projects.size(), 1u);
    EXPECT_EQ(g_statusText, L"Mark project(s) to remove.");
}

// --- SET CMD ---------------------------------------------------------------

TEST_F(RegisterFixture, SetCommandOnMarkedKeepsTheMarks) {
    // Only the marked rows get the new command, and the marks stay in place for a further SET CMD.
    StartWith({{L"C:\\0", L"a"}, {L"C:\\1", L"b"}, {L"C:\\2", L"c"}, {L"C:\\3", L"d"}});
    Mark({0, 2, 3});
    SetWindowTextW(g_commandBox, L"gemini --x");
    SendMessageW(console_, WM_COMMAND, IDC_SET_CMD, 0);
    EXPECT_EQ(g_projects[0].command, L"gemini --x");
    EXPECT_EQ(g_projects[1].command, L"b");
    EXPECT_EQ(g_projects[2].command, L"gemini --x");
    EXPECT_EQ(g_projects[3].command, L"gemini --x");
    EXPECT_EQ(GetMarkedIndices(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(g_statusText, L"Command set on 3 project(s): gemini --x");
    EXPECT_EQ(StoredProjects(), Bytes(EncodeProjectRegister(g_projects)));
}

// Marks are checked before the box. An empty box is refused and changes no command.
TEST_F(RegisterFixture, SetCommandRefusals) {
    StartWith({{L"C:\\0", L"a"}});
    Mark({});
    SetWindowTextW(g_commandBox, L"");
    SetCommandOnMarked(console_);
    EXPECT_EQ(g_statusText, L"Mark project(s) to set the command on.");
    Mark({0});
    SetCommandOnMarked(console_);
    EXPECT_EQ(g_statusText, L"Type or pick a command first.");
    EXPECT_EQ(g_projects[0].command, L"a");
    // Blanks are a command: the text is used untrimmed.
    SetWindowTextW(g_commandBox, L"   ");
    SetCommandOnMarked(console_);
    EXPECT_EQ(g_projects[0].command, L"   ");
}

// --- A register that cannot be written ---------------------------------------

// Points HKEY_CURRENT_USER at a fresh volatile key while it lives: a volatile key
// takes no non-volatile child, so the settings key cannot be created and every
// save fails as it does for a key the user may not write (Wine 8 ignores
// registry access lists, so a denying one would prove nothing here).
class UnwritableSettings {
public:
    // HKEY_CURRENT_USER points at a volatile key for as long as this object lives. The results of
    // both calls go unchecked.
    UnwritableSettings() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kName, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
        test_registry::RedirectCurrentUser(key_);
    }
    // The redirect is undone before the key is closed and deleted, so the deletion runs against
    // the real current-user root.
    ~UnwritableSettings() {
        test_registry::RedirectCurrentUser(nullptr);
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, kName);
        RegDeleteKeyW(HKEY_CURRENT_USER, kName);
    }

private:
    static constexpr const wchar_t* kName = L"Software\\Torvex Unwritable Test";
    HKEY key_ = nullptr;
};

// While saving is impossible, ADD, SET CMD and REMOVE each report the failure but keep their
// change in memory and in the list. The settings stay as they were until the console closes and
// saves the list as shown.
TEST_F(RegisterFixture, ChangesThatCannotBeSavedAreReportedAndSavedAtClose) {
    StartWith({{L"C:\\0", L"a"}, {L"C:\\1", L"b"}});
    const std::vector<BYTE> before = StoredProjects();
    SetFolderPicker(PickTestFolder);
    {
        UnwritableSettings unwritable;
        // A direct save fails as well, which confirms the redirect took effect.
        EXPECT_FALSE(SaveProjectRegister());

        g_pickedFolder = L"C:\\2";
        SetWindowTextW(g_commandBox, L"c");
        SendMessageW(console_, WM_COMMAND, IDC_ADD, 0);
        EXPECT_EQ(g_statusText, L"Could not save the project register.");
        ASSERT_EQ(g_projects.size(), 3u);
        EXPECT_EQ(ListRowText(2), L"C:\\2");
        EXPECT_EQ(GetMarkedIndices(), std::vector<int>{2});

        Mark({0});
        SetWindowTextW(g_commandBox, L"z");
        SendMessageW(console_, WM_COMMAND, IDC_SET_CMD, 0);
        EXPECT_EQ(g_statusText, L"Could not save the project register.");
        EXPECT_EQ(g_projects[0].command, L"z");

        Mark({1});
        SendMessageW(console_, WM_COMMAND, IDC_REMOVE, 0);
        EXPECT_EQ(g_statusText, L"Could not save the project register.");
        EXPECT_EQ(SendMessageW(g_projectList, LB_GETCOUNT, 0, 0), 2);
    }
    // Nothing reached the settings; closing, now able to write, saves the list as shown.
    EXPECT_EQ(StoredProjects(), before);
    CloseTestConsole(console_);
    // Cleared so that TearDown does not close the console a second time.
    console_ = nullptr;
    // Row 0 has the command z, row 1 was removed and C:\2 with the command c was added, giving two
    // entries.
    EXPECT_EQ(StoredProjects(), Bytes(EncodeProjectRegister({{L"C:\\0", L"z"}, {L"C:\\2", L"c"}})));
}

}  // namespace
