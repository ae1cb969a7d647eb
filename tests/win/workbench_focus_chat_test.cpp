// The Workbench as a user meets it after switching windows, typing into the
// chat line, resizing and pointing: the focus comes back, an unsent message
// stays, a resize leaves nothing stale, the sizing cursor shows only where a
// drag starts, and the rename box follows the DPI. Terminals run the stand-in
// shell (tests/doubles/fake_powershell.cpp), which echoes input bytes in hex.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/window_text.h"
#include "console_test_support.h"
#include "host_window.h"
#include "terminal/terminal_window.h"
#include "terminal_probe.h"
#include "test_files.h"
#include "workbench_test_support.h"
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

namespace {

HWND ActiveTerminal() { return g_tabs[static_cast<size_t>(g_activeTab)].terminal; }

class WorkbenchInUseTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder(L"torvex-wb-use-");
        owner_ = CreateTestHostWindow(L"TorvexWorkbenchUseOwner", L"owner", WS_OVERLAPPEDWINDOW, 200, 100);
    }
    void TearDown() override {
        if (g_workbenchWnd) DestroyWindow(g_workbenchWnd);
        if (IsWindow(owner_)) DestroyWindow(owner_);
        PumpFor(50);
        RemoveDirectoryW(root_.c_str());
    }
    void Open(int tabs) {
        OpenWorkbench(GetModuleHandleW(nullptr), owner_, root_, L"", false);
        ASSERT_NE(g_workbenchWnd, nullptr);
        for (int i = 1; i < tabs; ++i) AddAgentTab(root_, L"", false);
        Repaint();
    }
    void Repaint() { RepaintWorkbench(); }
    // Sets the Workbench's client size in pixels and leaves the paint pending.
    void ResizeClient(int width, int height) { ResizeWorkbenchClient(width, height); }
    void WaitForShell(HWND terminal) { ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd="); })); }

    std::wstring root_;
    HWND owner_ = nullptr;
};

// Away to the console and back, as Alt+Tab or a click on a caption does: the
// keyboard focus is where the user left it, not on the Workbench's frame. A
// rename box ends when the focus leaves it; coming back then finds the active
// tab's terminal.
TEST_F(WorkbenchInUseTest, FocusComesBackWhereItWasAfterAnotherWindowWasActive) {
    console_test::DeleteSettingsKey();
    DestroyWindow(owner_);
    owner_ = console_test::CreateTestConsole();
    ASSERT_NE(owner_, nullptr);
    ShowWindow(owner_, SW_SHOW);
    Open(2);

    enum class Place { Terminal, ChatLine, Editor, RenameBox };
    const struct {
        const char* label;
        Place place;
    } cases[] = {{"terminal", Place::Terminal},
                 {"chat line", Place::ChatLine},
                 {"editor", Place::Editor},
                 {"rename box", Place::RenameBox}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(SetForegroundWindow(g_workbenchWnd));
        HWND expected = nullptr;
        switch (c.place) {
        case Place::Terminal:
            expected = ActiveTerminal();
            break;
        case Place::ChatLine:
            expected = g_chatInput;
            break;
        case Place::Editor:
            expected = g_editorWnd;
            break;
        case Place::RenameBox: {
            DoubleClickWorkbench(Centre(g_tabRects[static_cast<size_t>(g_activeTab)]));
            ASSERT_NE(g_renameEdit, nullptr);
            expected = ActiveTerminal();
            break;
        }
        }
        if (c.place != Place::RenameBox) SetFocus(expected);
        ASSERT_EQ(GetFocus(), c.place == Place::RenameBox ? g_renameEdit : expected);

        ASSERT_TRUE(SetForegroundWindow(owner_));
        PumpFor(20);
        ASSERT_EQ(GetActiveWindow(), owner_);
        EXPECT_EQ(g_renameEdit, nullptr);  // the rename box ended with its focus

        ASSERT_TRUE(SetForegroundWindow(g_workbenchWnd));
        PumpFor(20);
        ASSERT_EQ(GetActiveWindow(), g_workbenchWnd);
        EXPECT_EQ(GetFocus(), expected);
    }
    console_test::CloseTestConsole(owner_);
    owner_ = nullptr;
    console_test::DeleteSettingsKey();
}

// Enter empties the chat line only when a running shell took the message.
TEST_F(WorkbenchInUseTest, ChatLineKeepsAMessageThatNoShellTook) {
    Open(1);
    const HWND terminal = ActiveTerminal();
    WaitForShell(terminal);

    // A live shell gets the text and its carriage return, and the line empties.
    SetWindowTextW(g_chatInput, L"size");
    SendMessageW(g_chatInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(GetWindowString(g_chatInput), L"");
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"73 69 7A 65 0D"); }));

    // "exit" ends the shell; what is typed after it has nowhere to go and stays.
    SetFocus(g_chatInput);
    SetWindowTextW(g_chatInput, L"exit");
    SendMessageW(g_chatInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(GetWindowString(g_chatInput), L"");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"[process exited]"); }));
    SetFocus(g_chatInput);
    SetWindowTextW(g_chatInput, L"are you there?");
    SendMessageW(g_chatInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(GetWindowString(g_chatInput), L"are you there?");
}

// After a resize everything the Workbench paints itself is painted again: the
// header, the splitter bands, the tab strip with its "⌫ CLEAR" box, and the
// usage panel. The children repaint themselves when they move. A wider window
// would otherwise keep the old CLEAR box drawn, a taller one the panel's old
// upper part.
TEST_F(WorkbenchInUseTest, AResizeRepaintsWhatTheWorkbenchPaints) {
    Open(1);
    const struct {
        const char* what;
        int wider;
        int taller;
    } resizes[] = {{"wider", 200, 0}, {"taller", 0, 100}};
    for (const auto& r : resizes) {
        SCOPED_TRACE(r.what);
        ResizeClient(D(900), D(600));
        Repaint();
        RECT before = {};
        GetClientRect(g_workbenchWnd, &before);
        const RECT oldClear = g_clearRect;
        const int W = before.right + D(r.wider);
        const int H = before.bottom + D(r.taller);
        ResizeClient(W, H);
        ASSERT_EQ(ChildRect(g_chatInput).bottom, H);
        ASSERT_EQ(ChildRect(g_chatInput).right, W);

        const HRGN update = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(g_workbenchWnd, update, FALSE);
        const int strip = H - g_termPaneHeight + D(15);
        const struct {
            const char* what;
            POINT at;
        } points[] = {
            {"where the CLEAR box was", {(oldClear.left + oldClear.right) / 2, strip}},
            {"the CLEAR box", {W - D(46), strip}},
            {"the header", {before.right - D(140), D(17)}},
            {"the usage panel's upper part", {D(20), H - D(110)}},
            {"the vertical splitter band", {g_treeWidth + D(2), D(100)}},
            {"the horizontal splitter band", {W - D(20), H - g_termPaneHeight - D(2)}},
        };
        for (const auto& p : points) EXPECT_TRUE(PtInRegion(update, p.at.x, p.at.y)) << p.what;
        DeleteObject(update);
    }
}

// Over the left edge of the editor, the terminal and the chat line a press
// starts no drag, so no sizing cursor shows there. The system asks the window
// under the pointer, whose default handling asks the Workbench.
TEST_F(WorkbenchInUseTest, NoSizingCursorOverTheChildrensEdges) {
    Open(1);
    ResizeClient(D(1000), D(700));
    Repaint();
    const struct {
        const char* what;
        HWND child;
    } children[] = {{"editor", g_editorWnd}, {"terminal", ActiveTerminal()}, {"chat line", g_chatInput}};
    const HCURSOR sizing = LoadCursorW(nullptr, IDC_SIZEWE);
    for (const auto& c : children) {
        SCOPED_TRACE(c.what);
        const RECT r = ChildRect(c.child);
        ASSERT_EQ(r.left, g_treeWidth + D(5));  // inside the splitter's zone
        POINT screen = {};
        if (!MovePointerTo(g_workbenchWnd, {r.left, (r.top + r.bottom) / 2}, &screen))
            GTEST_SKIP() << "the display does not move the pointer";
        ASSERT_EQ(WindowFromPoint(screen), c.child);
        const LRESULT hit = SendMessageW(c.child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        SendMessageW(c.child, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.child),
                     MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
        EXPECT_NE(GetCursor(), sizing);
    }
    // On the Workbench's own band it still shows.
    MovePointerTo(g_workbenchWnd, {g_treeWidth + D(2), D(200)});
    EXPECT_TRUE(SendMessageW(g_workbenchWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(g_workbenchWnd),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), sizing);
}

// The rename box lies 2 DIP inside its tab on every side, here in a Workbench
// made at one and a half times the display's DPI (set by hand: the tests run
// on one display whose DPI they cannot change).
TEST_F(WorkbenchInUseTest, RenameBoxInsetIsInDip) {
    Open(1);
    const int dpi = g_workbenchDpi;
    g_workbenchDpi = dpi * 3 / 2;
    Repaint();
    const RECT tab = g_tabRects[0];
    const POINT p = Centre(tab);
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(p));
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, PointParam(p));
    SendMessageW(g_workbenchWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(p));
    ASSERT_NE(g_renameEdit, nullptr);
    const RECT box = ChildRect(g_renameEdit);
    const int inset = MulDiv(2, g_workbenchDpi, 96);
    g_workbenchDpi = dpi;
    ASSERT_GT(inset, 2);
    EXPECT_EQ(box.left, tab.left + inset);
    EXPECT_EQ(box.top, tab.top + inset);
    EXPECT_EQ(box.right, tab.right - inset);
    EXPECT_EQ(box.bottom, tab.bottom - inset);
}

}  // namespace
