// The console window created in-process: its controls, start states, commands and closing.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "account_test_support.h"
#include "console_test_support.h"

using namespace console_test;
using namespace std::string_literals;

namespace {

// One row of the expected control layout. The handle is reached through a pointer to the console's
// global, so the table can be built before any window exists and read once Start has filled the
// globals.
struct ControlCase {
    HWND* global;
    const wchar_t* className;
    int id;
    DWORD style;    // bits beyond WS_CHILD | WS_VISIBLE | WS_TABSTOP
    DWORD exStyle;  // extended bits that must be present
    // For the combo box the fourth value is the height with the list dropped down, not the closed
    // box's height.
    RECT rect;      // x, y, width, height at 96 DPI
    const wchar_t* text;
};

// Rows are in creation order, which TabOrderIsCreationOrder relies on; row 0 is the first tab
// stop.
const ControlCase kControls[] = {
    {&g_commandBox, L"ComboBox", 1011, WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS, 0,
     {30, 112, 518, 240}, L"claude --dangerously-skip-permissions"},
    {&g_projectList, L"ListBox", 1007,
     WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL,
     WS_EX_CLIENTEDGE, {30, 174, 518, 132}, L""},
    {&g_addButton, L"Button", 1008, BS_OWNERDRAW, 0, {30, 314, 118, 30}, L"\x2795  ADD\x2026"},
    {&g_removeButton, L"Button", 1009, BS_OWNERDRAW, 0, {156, 314, 110, 30}, L"\x2796  REMOVE"},
    {&g_setCmdButton, L"Button", 1012, BS_OWNERDRAW, 0, {274, 314, 118, 30}, L"SET CMD"},
    {&g_openFolderButton, L"Button", 1006, BS_OWNERDRAW, 0, {400, 314, 148, 30}, L"OPEN FOLDER"},
    {&g_workbenchToggle, L"Button", 1014, BS_OWNERDRAW, 0, {30, 356, 150, 48}, L""},
    {&g_launchButton, L"Button", 1003, BS_OWNERDRAW, 0, {188, 356, 360, 48}, L"\x26A1  LAUNCH"},
    {&g_workbenchButton, L"Button", 1013, BS_OWNERDRAW, 0, {30, 414, 122, 32}, L"WORKBENCH"},
    {&g_accountButton, L"Button", 1015, BS_OWNERDRAW, 0, {158, 414, 122, 32}, L"ACCOUNT"},
    {&g_statuslineButton, L"Button", 1005, BS_OWNERDRAW, 0, {286, 414, 122, 32}, L"STATUSLINE"},
    {&g_websiteButton, L"Button", 1010, BS_OWNERDRAW, 0, {414, 414, 122, 32}, L"\xD83C\xDF10 WEBSITE"},
};

// The settings key is deleted before and after each test, so no stored register passes from one
// test to the next. TearDown also runs when Start was never reached; CloseTestConsole then finds
// no window and only pumps.
class ConsoleWindow : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override {
        CloseTestConsole(console_);
        DeleteSettingsKey();
    }
    void Start() {
        console_ = CreateTestConsole();
        ASSERT_NE(console_, nullptr);
    }
    // Sends WM_COMMAND the way a child control would, with its handle as lParam. The default code
    // 0 equals BN_CLICKED. Pumping afterwards runs any messages the handler posted before the test
    // checks state.
    void Command(int id, int code = 0) {
        SendMessageW(console_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(console_, id)));
        PumpMessages();
    }
    HWND console_ = nullptr;
};

TEST_F(ConsoleWindow, ClassTitleAndClientSize) {
    Start();
    wchar_t className[64] = {};
    GetClassNameW(console_, className, 64);
    EXPECT_STREQ(className, L"TorvexWnd");
    wchar_t title[64] = {};
    GetWindowTextW(console_, title, 64);
    EXPECT_STREQ(title, L"Torvex");
    // Every pixel value in these tests is at 96 DPI, so a different DPI explains the failures that
    // follow.
    EXPECT_EQ(g_dpi, 96) << "the tests assume a 96 DPI prefix";
    RECT client;
    GetClientRect(console_, &client);
    // The client area is fixed at 578 by 490, with no thick frame and no maximize box to resize
    // it.
    EXPECT_EQ(client.right, 578);
    EXPECT_EQ(client.bottom, 490);
    const LONG_PTR style = GetWindowLongPtrW(console_, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
}

TEST_F(ConsoleWindow, ControlsMatchTheirTable) {
    Start();
    for (const ControlCase& c : kControls) {
        // Tags every failure in this iteration with the control id.
        SCOPED_TRACE(testing::Message() << "control " << c.id);
        const HWND control = *c.global;
        ASSERT_TRUE(IsWindow(control));
        EXPECT_EQ(GetDlgItem(console_, c.id), control);
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        // The class name is compared without regard to case.
        EXPECT_EQ(_wcsicmp(className, c.className), 0) << "class";
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        // The list controls add and drop WS_VSCROLL themselves as their content needs.
        const DWORD expected = (WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style) & ~WS_VSCROLL;
        // Extra style bits are allowed; only the expected ones must be set.
        EXPECT_EQ(style & expected, expected) << std::hex << "style " << style;
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
        EXPECT_EQ(exStyle & c.exStyle, c.exStyle);

        RECT rect;
        GetWindowRect(control, &rect);
        // Treats the RECT as two POINTs and maps them from screen to console client coordinates.
        MapWindowPoints(nullptr, console_, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        // The table's third value is compared as a width.
        EXPECT_EQ(rect.right - rect.left, c.rect.right);
        if (c.id == IDC_COMMAND_BOX) {
            // The combo box's height includes its drop-down list.
            RECT dropped = {};
            // Only the height of the reported rectangle is used, so it needs no coordinate
            // mapping.
            SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            // Windows reports the whole dropped control, 240 high; Wine 8 reports
            // only the list below the closed box (and its one-pixel overlap).
            const int closedHeight = rect.bottom - rect.top;
            const int droppedHeight = dropped.bottom - dropped.top;
            // Worked example: for the table's 240 and a closed box 23 high, Windows reports 240
            // and Wine reports 240 - 23 - 1 = 216; either passes.
            EXPECT_TRUE(droppedHeight == c.rect.bottom || droppedHeight == c.rect.bottom - closedHeight - 1)
                << "dropped height " << droppedHeight << ", closed " << closedHeight;
        } else {
            EXPECT_EQ(rect.bottom - rect.top, c.rect.bottom);
        }
        EXPECT_EQ(GetWindowString(control), c.text);
    }
}

// Walks the tab order from row 0 across all 12 rows. The last step uses i % 12 == 0, so it must
// wrap back to row 0, which shows the cycle closes.
TEST_F(ConsoleWindow, TabOrderIsCreationOrder) {
    Start();
    const HWND first = *kControls[0].global;
    HWND at = first;
    for (size_t i = 1; i <= std::size(kControls); ++i) {
        at = GetNextDlgTabItem(console_, at, FALSE);
        EXPECT_EQ(at, *kControls[i % std::size(kControls)].global) << "after control " << i - 1;
    }
}

// With no stored value: the list is empty, the default command is shown and the combo list holds
// every entry of g_agentCommands.
TEST_F(ConsoleWindow, FirstStartWithoutRegister) {
    Start();
    EXPECT_EQ(SendMessageW(g_projectList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(g_projectList, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_EQ(GetWindowString(g_commandBox), L"claude --dangerously-skip-permissions");
    // This is an ASSERT so the loop never reads an entry index the box does not have.
    ASSERT_EQ(SendMessageW(g_commandBox, CB_GETCOUNT, 0, 0), kAgentCommandCount);
    for (int i = 0; i < kAgentCommandCount; ++i) {
        wchar_t entry[64] = {};
        SendMessageW(g_commandBox, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, g_agentCommands[i]);
    }
    EXPECT_EQ(g_statusText, L"Pick a command, Add a project, mark it, then LAUNCH.");
    EXPECT_FALSE(g_runInWorkbench);
    EXPECT_EQ(g_websiteUrl, kPlaceholderWebsiteUrl);
}

TEST_F(ConsoleWindow, StartWithStoredRegisterMarksRowZeroAlone) {
    // Each REG_MULTI_SZ string is a path and a command joined by unit 0x1F, and the list ends in a
    // double null. The s suffix keeps the embedded nulls inside the std::wstring.
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\alpha\x1F" L"codex\0C:\\beta\x1F" L"aider\0\0"s);
    Start();
    ASSERT_EQ(SendMessageW(g_projectList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListRowText(0), L"C:\\alpha");
    EXPECT_EQ(ListRowText(1), L"C:\\beta");
    // Only the first row is marked at start, and the command box takes that row's command.
    EXPECT_EQ(GetMarkedIndices(), std::vector<int>{0});
    EXPECT_EQ(GetWindowString(g_commandBox), L"codex");
}

TEST_F(ConsoleWindow, SelectionChangeSyncsTheCommandBox) {
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\alpha\x1F" L"codex\0C:\\beta\x1F" L"aider\0\0"s);
    Start();
    // Index -1 applies LB_SETSEL to every row, so this clears all marks before row 1 is marked.
    // Setting the selection this way sends no LBN_SELCHANGE, which is why Command sends it by
    // hand.
    SendMessageW(g_projectList, LB_SETSEL, FALSE, -1);
    SendMessageW(g_projectList, LB_SETSEL, TRUE, 1);
    Command(IDC_PROJECT_LIST, LBN_SELCHANGE);
    EXPECT_EQ(GetWindowString(g_commandBox), L"aider");
    // Nothing marked: the box keeps its text.
    SendMessageW(g_projectList, LB_SETSEL, FALSE, -1);
    Command(IDC_PROJECT_LIST, LBN_SELCHANGE);
    EXPECT_EQ(GetWindowString(g_commandBox), L"aider");
}

// Button ids act on any notification code, including the arbitrary 0x7777.
TEST_F(ConsoleWindow, ButtonsActWhateverTheNotificationCode) {
    Start();
    Command(IDC_REMOVE, 0x7777);
    EXPECT_EQ(g_statusText, L"Mark project(s) to remove.");
    Command(IDC_SET_CMD, BN_DOUBLECLICKED);
    EXPECT_EQ(g_statusText, L"Mark project(s) to set the command on.");
    // A marker value: the commands below must not touch the status.
    g_statusText = L"unchanged";
    Command(IDC_COMMAND_BOX, CBN_SELCHANGE);
    Command(1004);
    Command(IDOK);
    Command(IDCANCEL);
    Command(IDC_PROJECT_LIST, LBN_SETFOCUS);
    EXPECT_EQ(g_statusText, L"unchanged");
}

// The first toggle goes through Command's default code of 0, the second passes BN_CLICKED
// explicitly; both flip the mode. The launch caption follows the mode, and the status keeps its
// start value.
TEST_F(ConsoleWindow, ToggleFlipsTheModeWithoutStatus) {
    Start();
    Command(IDC_RUN_IN_WORKBENCH);
    EXPECT_TRUE(g_runInWorkbench);
    EXPECT_EQ(ButtonCaption(IDC_LAUNCH), L"\x26A1  LAUNCH \x2192 WORKBENCH");
    Command(IDC_RUN_IN_WORKBENCH, BN_CLICKED);
    EXPECT_FALSE(g_runInWorkbench);
    EXPECT_EQ(ButtonCaption(IDC_LAUNCH), L"\x26A1  LAUNCH SELECTED");
    EXPECT_EQ(g_statusText, kInitialStatusText);
}

TEST_F(ConsoleWindow, AccountButtonReportsTheSignInState) {
    Start();
    // The first callback opens the account window; the second receives its handle and presses its
    // close button.
    account_test::WithAccountWindow([&] { Command(IDC_SHOW_ACCOUNT); },
                                    [](HWND window) { account_test::Press(window, IDC_ACCOUNT_CLOSE); });
    EXPECT_EQ(g_statusText, L"Signed out (app works offline).");
    EXPECT_EQ(ButtonCaption(IDC_SHOW_ACCOUNT), L"\xD83D\xDC64 ACCOUNT");
}

TEST_F(ConsoleWindow, SetStatusTextInvalidatesOnlyTheStatusBand) {
    Start();
    // Showing and painting the window, then validating the whole client area, empties the update
    // region. Whatever GetUpdateRect finds afterwards therefore came from SetStatusText.
    ShowWindow(console_, SW_SHOWNOACTIVATE);
    UpdateWindow(console_);
    ValidateRect(console_, nullptr);
    SetStatusText(console_, L"hello");
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(console_, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    // The band is the bottom 34 pixels, from 490 - 34 = 456 to 490, across the full 578 width.
    EXPECT_EQ(update.top, 490 - 34);
    EXPECT_EQ(update.right, 578);
    EXPECT_EQ(update.bottom, 490);
    EXPECT_EQ(g_statusText, L"hello");
}

// Closing writes the register only when this run changed it: a second console's
// projects and an unreadable stored value survive a close without changes.
TEST_F(ConsoleWindow, CloseLeavesAnUnchangedRegisterAlone) {
    const struct {
        const char* name;
        DWORD type;
        std::wstring units;
    } stored[] = {
        {"wellFormedButUnterminated", REG_MULTI_SZ, L"C:\\a\x1F" L"codex"s},
        {"wrongType", REG_SZ, L"C:\\a\x1F" L"codex\0"s},
        {"emptyStringFirst", REG_MULTI_SZ, L"\0C:\\a\x1Fx\0\0"s},
    };
    for (const auto& value : stored) {
        SCOPED_TRACE(value.name);
        DeleteSettingsKey();
        WriteUnits(L"Projects", value.type, value.units);
        std::vector<BYTE> written;
        DWORD writtenType = 0;
        // The bytes are read back after writing, so the comparison is against exactly what the
        // registry holds, not against the literal.
        ASSERT_TRUE(ReadValue(L"Projects", written, writtenType));
        Start();
        // Closing inside the loop lets each case have its own run; TearDown's later close finds no
        // window.
        CloseTestConsole(console_);
        std::vector<BYTE> bytes;
        DWORD type = 0;
        ASSERT_TRUE(ReadValue(L"Projects", bytes, type));
        EXPECT_EQ(type, value.type);
        // Both the type and the raw bytes must be unchanged.
        EXPECT_EQ(bytes, written);
    }
}

TEST_F(ConsoleWindow, CloseWritesTheRegisterThisRunChanged) {
    // Even without a final null, this value loads as the one project C:\a with codex.
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\a\x1F" L"codex"s);
    Start();
    // Pushing onto g_projects bypasses any save, so only the close can write the entry;
    // g_registerChanged marks this run as having changed the register.
    g_projects.push_back({L"C:\\b", L"aider"});  // changed without a save of its own
    g_registerChanged = true;
    CloseTestConsole(console_);
    std::vector<BYTE> bytes;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Projects", bytes, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // Each entry is path, 0x1F, command, null, with one more null ending the list. UnitsAsBytes
    // gives the raw UTF-16 bytes that ReadValue returns.
    EXPECT_EQ(bytes, UnitsAsBytes(L"C:\\a\x1F" L"codex\0C:\\b\x1F" L"aider\0\0"s));
}

// DestroyWindow is called directly, skipping WM_CLOSE.
TEST_F(ConsoleWindow, DestroyFreesDrawingObjectsAndPostsQuit) {
    Start();
    DestroyWindow(console_);
    MSG message;
    bool quit = false;
    // The queue is pumped by hand because PumpMessages skips WM_QUIT and would hide it. The quit's
    // wParam must be exit code 0.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(message.wParam, 0u);
        }
    }
    EXPECT_TRUE(quit);
    // After destruction the font and brush globals must both be null.
    EXPECT_EQ(g_fontTitle, nullptr);
    EXPECT_EQ(g_listBrush, nullptr);
}

}  // namespace
