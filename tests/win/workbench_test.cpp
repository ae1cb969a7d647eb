// The Workbench under Wine: its window, tabs, tab strip, layout, splitters,
// chat line and teardown, with terminals running the stand-in shell (which
// prints "cwd=<folder>", echoes every input byte in hex and runs "lines").
#include <windows.h>

#include <commctrl.h>
#include <Scintilla.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/palette.h"
#include "common/window_text.h"
#include "console_test_support.h"
#include "host_window.h"
#include "memory_canvas.h"
#include "terminal/terminal_window.h"
#include "editor_test_hooks.h"
#include "terminal_probe.h"
#include "test_files.h"
#include "workbench_test_support.h"
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

namespace {

HWND CreateOwner() {
    return CreateTestHostWindow(L"TorvexWorkbenchTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 200, 100);
}

// Lets a test shrink the Workbench below the system's least tracking size.
LRESULT CALLBACK NoMinimumSizeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Only the least tracking size is overridden: without it the system would refuse the 45 px
    // client width used by the layout test, and every other message goes to the next handler in
    // the subclass chain.
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {1, 1};
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

std::wstring WindowText(HWND window) { return GetWindowString(window); }

// Each test gets a fresh temporary root folder and an owner window; the Workbench keeps its state
// in globals, so TearDown destroys it explicitly and the next test's OpenWorkbench starts from a
// new window.
class WorkbenchTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder(L"torvex-wb-");
        owner_ = CreateOwner();
    }
    void TearDown() override {
        // The Workbench goes first, while its owner still exists; the pump then lets the queued
        // teardown messages run before the folders are removed.
        if (g_workbenchWnd) DestroyWindow(g_workbenchWnd);
        DestroyWindow(owner_);
        PumpFor(50);
        // Subfolders are removed before the root, in reverse creation order, because
        // RemoveDirectoryW fails on a folder that still has entries.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
        RemoveDirectoryW(root_.c_str());
    }
    // Every folder made here is recorded so TearDown can remove it; an existing folder makes
    // CreateDirectoryW fail, but the path is still returned and recorded.
    std::wstring MakeFolder(const std::wstring& name) {
        const std::wstring path = root_ + L"\\" + name;
        CreateDirectoryW(path.c_str(), nullptr);
        folders_.push_back(path);
        return path;
    }
    // Opens the Workbench with `tabs` plain-shell tabs labelled t0, t1, ...
    void OpenWithTabs(int tabs) {
        // An empty command and no autorun open the first plain-shell tab; the loop then adds the
        // rest, so `tabs` of 3 gives tabs 0, 1 and 2.
        OpenWorkbench(GetModuleHandleW(nullptr), owner_, root_, L"", false);
        ASSERT_NE(g_workbenchWnd, nullptr);
        for (int i = 1; i < tabs; ++i) AddAgentTab(root_, L"", false);
        // The labels are overwritten so the expectations can name tabs as t0, t1, ... whatever
        // label a new tab gets by default.
        for (int i = 0; i < tabs; ++i) g_tabs[static_cast<size_t>(i)].label = L"t" + std::to_wstring(i);
        // The repaint fills g_tabRects, g_tabCloseRects, g_newTabRect and g_clearRect, which the
        // press helpers aim at.
        Repaint();
    }
    void Repaint() { RepaintWorkbench(); }
    void Press(POINT p) {
        // The down and up messages are sent straight to the window, so no real pointer is needed;
        // the repaint afterwards refreshes the hit rectangles for the next press.
        SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(p));
        SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, PointParam(p));
        Repaint();
    }
    void DoubleClick(POINT p) { DoubleClickWorkbench(p); }
    std::vector<std::wstring> Labels() const {
        std::vector<std::wstring> labels;
        for (const WorkbenchTab& tab : g_tabs) labels.push_back(tab.label);
        return labels;
    }
    std::wstring ActiveLabel() const {
        return g_activeTab >= 0 && g_activeTab < static_cast<int>(g_tabs.size())
                   ? g_tabs[static_cast<size_t>(g_activeTab)].label
                   : L"<none>";
    }
    // Gives the Workbench this client size in pixels.
    void SetClientSize(int width, int height) {
        // The subclass is installed before the resize so the size request is not raised to the
        // system minimum; installing it again with the same id on a later call does not add a
        // second handler.
        SetWindowSubclass(g_workbenchWnd, NoMinimumSizeProc, 99, 0);
        ResizeWorkbenchClient(width, height);
        Repaint();
    }
    bool WaitAllQuiet() {
        // A tab counts as quiet only when IsTerminalBusy is false for its terminal; the wait ends
        // when every tab is quiet at the same poll.
        return PumpUntil([] {
            for (const WorkbenchTab& tab : g_tabs)
                if (IsTerminalBusy(tab.terminal)) return false;
            return true;
        });
    }
    void WaitForShells() {
        for (const WorkbenchTab& tab : g_tabs) {
            // The handle is copied out of the tab so the predicate reads a fixed terminal on each
            // poll.
            const HWND terminal = tab.terminal;
            // Each shell reports its working folder once it starts, so seeing "cwd=" means that
            // tab's shell is running and reading input.
            EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd="); }));
        }
    }

    std::wstring root_;
    HWND owner_ = nullptr;
    std::vector<std::wstring> folders_;
};

TEST_F(WorkbenchTest, OpensOwnedAndCentredWithItsChildrenAndTitle) {
    OpenWithTabs(1);
    EXPECT_EQ(GetWindow(g_workbenchWnd, GW_OWNER), owner_);
    wchar_t className[64] = {};
    GetClassNameW(g_workbenchWnd, className, 64);
    EXPECT_STREQ(className, L"TorvexWorkbench");
    // The title is the product name, an em dash and the root folder.
    EXPECT_EQ(WindowText(g_workbenchWnd), L"Torvex Workbench \x2014 " + root_);
    EXPECT_EQ(GetFocus(), g_chatInput);
    // One row per child: the window global, the control id it must carry and its window class,
    // compared without regard to case.
    const struct {
        HWND window;
        int id;
        const wchar_t* className;
    } children[] = {{g_saveButton, IDC_WB_SAVE, L"Button"},     {g_treeWnd, IDC_WB_TREE, L"SysTreeView32"},
                    {g_editorWnd, IDC_WB_EDITOR, L"Scintilla"}, {g_chatInput, IDC_WB_CHAT, L"Edit"},
                    {g_findEdit, IDC_WB_FIND, L"Edit"}};
    for (const auto& child : children) {
        ASSERT_NE(child.window, nullptr) << child.id;
        EXPECT_EQ(GetDlgCtrlID(child.window), child.id);
        GetClassNameW(child.window, className, 64);
        EXPECT_EQ(_wcsicmp(className, child.className), 0) << child.id;
    }
    EXPECT_FALSE(IsWindowVisible(g_findEdit));
    EXPECT_EQ(WindowText(g_saveButton), L"Save (Ctrl+S)");
    // The find box lies above the editor in the sibling order, and the editor
    // does not paint over it.
    bool findFirst = false;
    // GW_CHILD yields the topmost child first, so meeting the find box before the editor means it
    // is above the editor in the z-order.
    for (HWND child = GetWindow(g_workbenchWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == g_findEdit) findFirst = true;
        if (child == g_editorWnd) break;
    }
    EXPECT_TRUE(findFirst);
    EXPECT_TRUE(GetWindowLongW(g_editorWnd, GWL_STYLE) & WS_CLIPSIBLINGS);
    // The chat line fills the bottom of the right column.
    RECT client = {};
    GetClientRect(g_workbenchWnd, &client);
    const RECT chat = ChildRect(g_chatInput);
    // The chat line starts just right of the vertical splitter band, which is D(5) wide after the
    // tree.
    EXPECT_EQ(chat.left, g_treeWidth + D(5));
    EXPECT_EQ(chat.bottom, client.bottom);
}

TEST_F(WorkbenchTest, OpenOnAnOpenWorkbenchAddsATabOnlyWithAutorun) {
    const std::wstring other = MakeFolder(L"other");
    OpenWithTabs(1);
    const HWND workbench = g_workbenchWnd;
    // A second open without autorun must reuse the window and add nothing; only the following call
    // with autorun true adds a tab.
    OpenWorkbench(GetModuleHandleW(nullptr), owner_, other, L"claude", false);
    EXPECT_EQ(g_workbenchWnd, workbench);
    EXPECT_EQ(g_tabs.size(), 1u);
    OpenWorkbench(GetModuleHandleW(nullptr), owner_, other, L"claude", true);
    ASSERT_EQ(g_tabs.size(), 2u);
    EXPECT_EQ(g_activeTab, 1);
    // The new tab takes the folder and command of the call, and its label is the command.
    EXPECT_EQ(g_tabs[1].folder, other);
    EXPECT_EQ(g_tabs[1].label, L"claude");
    EXPECT_EQ(g_rootFolder, root_);  // the root and the title stay the creation's
    EXPECT_EQ(WindowText(g_workbenchWnd), L"Torvex Workbench \x2014 " + root_);
    const HWND terminal = g_tabs[1].terminal;
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd=" + other); }));
    // The shell echoes each input byte in hex, so this line shows that the autorun command was
    // typed into the new tab, ending with a carriage return.
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"63 6C 61 75 64 65 0D"); }));
}

// One close scenario: how many tabs to open, which one to make active, which close glyph to press,
// and the labels and active label expected afterwards.
struct CloseCase {
    const char* name;
    int tabs;
    int active;
    int close;
    std::vector<std::wstring> labelsAfter;
    const wchar_t* activeAfter;
};

TEST_F(WorkbenchTest, CloseGlyphFollowsTheCloseRules) {
    const CloseCase cases[] = {
        {"a lone tab stays", 1, 0, 0, {L"t0"}, L"t0"},
        {"active middle of three: its right neighbour", 3, 1, 1, {L"t0", L"t2"}, L"t2"},
        {"active last of three: the new last", 3, 2, 2, {L"t0", L"t1"}, L"t1"},
        {"left of the active one: the active one stays", 3, 1, 0, {L"t1", L"t2"}, L"t1"},
        {"right of the active one: the active one stays", 3, 0, 2, {L"t0", L"t1"}, L"t0"},
    };
    // The window is destroyed at the end of each case so the next OpenWithTabs creates a new one;
    // an open on a live Workbench without autorun would add nothing.
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithTabs(c.tabs);
        // The tab is pressed first so the close case starts from a known active tab, not from the
        // last tab added.
        Press(Centre(g_tabRects[static_cast<size_t>(c.active)]));
        ASSERT_EQ(g_activeTab, c.active);
        const HWND closing = g_tabs[static_cast<size_t>(c.close)].terminal;
        Press(Centre(g_tabCloseRects[static_cast<size_t>(c.close)]));
        EXPECT_EQ(Labels(), c.labelsAfter);
        EXPECT_EQ(ActiveLabel(), c.activeAfter);
        // The closed tab's terminal is destroyed, except for a lone tab, which stays and keeps its
        // terminal.
        EXPECT_EQ(IsWindow(closing) != FALSE, c.tabs == 1);
        // Only the active tab's terminal is visible, and it takes the focus after the close.
        for (size_t i = 0; i < g_tabs.size(); ++i)
            EXPECT_EQ(IsWindowVisible(g_tabs[i].terminal) != FALSE, static_cast<int>(i) == g_activeTab) << i;
        EXPECT_EQ(GetFocus(), g_tabs[static_cast<size_t>(g_activeTab)].terminal);
        DestroyWindow(g_workbenchWnd);
    }
}

TEST_F(WorkbenchTest, ClosingATabWithItsRenameBoxOpenRenamesNoOtherTab) {
    OpenWithTabs(3);
    // The rename box opens on tab 1 while a text is pending in it; closing that same tab must drop
    // the box instead of committing the text to the tab that moves into index 1.
    DoubleClick(Centre(g_tabRects[1]));
    ASSERT_NE(g_renameEdit, nullptr);
    EXPECT_EQ(g_renameTab, 1);
    SetWindowTextW(g_renameEdit, L"renamed");
    Press(Centre(g_tabCloseRects[1]));
    // The pump lets any deferred destruction of the rename box finish before its globals are
    // checked.
    PumpFor(50);
    EXPECT_EQ(g_renameEdit, nullptr);
    EXPECT_EQ(g_renameTab, -1);
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"t0", L"t2"}));
}

TEST_F(WorkbenchTest, RenameBoxCommitsCancelsAndAnswersOnlyADoubleClickOnOneTab) {
    OpenWithTabs(2);
    // Enter commits the text as typed.
    DoubleClick(Centre(g_tabRects[0]));
    ASSERT_NE(g_renameEdit, nullptr);
    EXPECT_EQ(GetFocus(), g_renameEdit);
    EXPECT_EQ(WindowText(g_renameEdit), L"t0");
    // Leading and trailing spaces are kept: the text is committed exactly as typed.
    SetWindowTextW(g_renameEdit, L" agent one ");
    SendMessageW(g_renameEdit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_renameEdit, nullptr);
    EXPECT_EQ(g_tabs[0].label, L" agent one ");
    // Escape and an empty text leave the label.
    Repaint();
    DoubleClick(Centre(g_tabRects[1]));
    ASSERT_NE(g_renameEdit, nullptr);
    SetWindowTextW(g_renameEdit, L"dropped");
    SendMessageW(g_renameEdit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(g_renameEdit, nullptr);
    EXPECT_EQ(g_tabs[1].label, L"t1");
    Repaint();
    DoubleClick(Centre(g_tabRects[1]));
    ASSERT_NE(g_renameEdit, nullptr);
    SetWindowTextW(g_renameEdit, L"");
    // Moving the focus away commits, but an empty text leaves the old label.
    SetFocus(g_chatInput);  // focus loss commits
    EXPECT_EQ(g_renameEdit, nullptr);
    EXPECT_EQ(g_tabs[1].label, L"t1");

    // A double click on "+" adds one tab, whose rectangle now lies under the
    // pointer: no rename box opens on it.
    Repaint();
    // The first click of the pair adds a tab, so the second lands on a different target; the
    // rename box opens only when both clicks hit the same tab.
    DoubleClick(Centre(g_newTabRect));
    EXPECT_EQ(g_tabs.size(), 3u);
    EXPECT_EQ(g_renameEdit, nullptr);
    // The same for a close glyph: the tab that slides under the pointer is not renamed.
    Repaint();
    // After the "+" test there are three tabs; the double click's first click closes tab 0, and
    // the tab that slides into its place must not get a rename box.
    const POINT glyph = Centre(g_tabCloseRects[0]);
    DoubleClick(glyph);
    EXPECT_EQ(g_tabs.size(), 2u);
    EXPECT_EQ(g_renameEdit, nullptr);
}

TEST_F(WorkbenchTest, NewTabAndClearBoxes) {
    const std::wstring agent = MakeFolder(L"agent");
    // Opening with autorun gives the first tab the command; "+" then copies that tab's folder and
    // command into the new tab and makes it active.
    OpenWorkbench(GetModuleHandleW(nullptr), owner_, agent, L"claude", true);
    Repaint();
    Press(Centre(g_newTabRect));
    ASSERT_EQ(g_tabs.size(), 2u);
    EXPECT_EQ(g_activeTab, 1);
    EXPECT_EQ(g_tabs[1].folder, agent);
    EXPECT_EQ(g_tabs[1].command, L"claude");
    const HWND terminal = g_tabs[1].terminal;
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"63 6C 61 75 64 65 0D"); }));
    // CLEAR wipes the screen at once, so the echoed command is gone right after the press, and
    // then sends a form feed to the shell, whose hex echo appears later.
    Press(Centre(g_clearRect));
    EXPECT_FALSE(ScreenHas(terminal, L"63 6C 61 75 64 65 0D"));
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"0C"); }));  // the form feed reached the shell
}

TEST_F(WorkbenchTest, OnlyABackgroundTabThatFinishesGetsTheUnreadMarker) {
    OpenWithTabs(2);
    // Both shells must have started and gone quiet first, so the busy state seen later comes from
    // "lines" and not from the start-up output.
    WaitForShells();
    ASSERT_TRUE(WaitAllQuiet());
    PumpFor(200);  // one more tick sees the quiet
    // Activating tab 0 and then tab 1 leaves tab 1 active and tab 0 in the background.
    ActivateTab(0);
    ActivateTab(1);
    ASSERT_FALSE(g_tabs[0].unread);
    TerminalSendLine(g_tabs[0].terminal, L"lines");
    TerminalSendLine(g_tabs[1].terminal, L"lines");
    // Tab 0 must first be seen busy and then get the unread marker when it goes quiet, since only
    // a finish after being busy sets the marker.
    EXPECT_TRUE(PumpUntil([] { return g_tabs[0].wasBusy; }));
    EXPECT_TRUE(PumpUntil([] { return g_tabs[0].unread; }, 5000));
    // Tab 1 runs the same command while active; after a further 700 ms it still has no marker,
    // because the marker is kept for background tabs.
    PumpFor(700);
    EXPECT_FALSE(g_tabs[1].unread);
    // FlashWindowEx leaves nothing a test can read back under Wine; the marker
    // and the repaint of the strip are what is checked here.
    Press(Centre(g_tabRects[0]));
    // Pressing the marked tab to activate it clears the marker.
    EXPECT_FALSE(g_tabs[0].unread);
}

// One layout scenario: a client size and starting splitter values, and the values the layout must
// clamp them to.
struct LayoutCase {
    const char* name;
    int width, height;  // client size, DIP
    int treeBefore, paneBefore;  // DIP
    int treeAfter, paneAfter;  // DIP
};

TEST_F(WorkbenchTest, LayoutClampsTheSplittersAndPlacesTheChildren) {
    OpenWithTabs(2);
    // The rows trace the clamps: the tree has a least width of 140 and may be at most W - 260 (380
    // - 260 = 120), and the pane has a least height of 90 and may be at most H - 184 (700 - 184 =
    // 516, 250 - 184 = 66); where the two pane limits conflict, the upper one wins.
    const LayoutCase cases[] = {
        {"roomy", 1000, 700, 300, 280, 300, 280},
        {"narrow tree grows to its least width", 1000, 700, 60, 280, 140, 280},
        {"a 380 DIP window: the right column's reserve wins", 380, 700, 300, 280, 120, 280},
        {"low pane grows to its least height", 1000, 700, 300, 20, 300, 90},
        {"tall pane stops at H - 184", 1000, 700, 300, 900, 300, 516},
        {"a short window: the editor's reserve wins", 1000, 250, 300, 280, 300, 66},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The splitter globals are set before the resize, so the layout run by the resize and by
        // LayoutWorkbench is what clamps them.
        g_treeWidth = D(c.treeBefore);
        g_termPaneHeight = D(c.paneBefore);
        SetClientSize(D(c.width), D(c.height));
        LayoutWorkbench();
        RECT client = {};
        GetClientRect(g_workbenchWnd, &client);
        const int W = client.right;
        const int H = client.bottom;
        EXPECT_NEAR(g_treeWidth, D(c.treeAfter), 1);
        EXPECT_NEAR(g_termPaneHeight, D(c.paneAfter), 1);
        const int tw = g_treeWidth;
        const int th = g_termPaneHeight;
        // In order: tree, editor, the active terminal, chat line and Save button; the editor stops
        // D(5) above the pane, leaving the horizontal band, and the terminal starts D(30) below
        // the pane top, under the tab strip.
        const RECT expected[] = {
            {0, D(34), tw, H - D(120)},
            {tw + D(5), D(34), W, H - th - D(5)},
            {tw + D(5), H - th + D(30), W, H - D(30)},
            {tw + D(5), H - D(30), W, H},
            {W - D(120), D(4), W - D(8), D(30)},
        };
        const HWND windows[] = {g_treeWnd, g_editorWnd, g_tabs[1].terminal, g_chatInput, g_saveButton};
        for (size_t i = 0; i < 5; ++i) {
            const RECT r = ChildRect(windows[i]);
            EXPECT_EQ(r.left, expected[i].left) << i;
            EXPECT_EQ(r.top, expected[i].top) << i;
            EXPECT_EQ(r.right, expected[i].right) << i;
            EXPECT_EQ(r.bottom, expected[i].bottom) << i;
        }
        // Hidden terminals take the same rectangle as the visible one, so switching tabs needs no
        // new layout.
        EXPECT_EQ(ChildRect(g_tabs[0].terminal).top, expected[2].top);  // all terminals share the pane
        EXPECT_FALSE(IsWindowVisible(g_tabs[0].terminal));
        EXPECT_TRUE(IsWindowVisible(g_tabs[1].terminal));
    }

    // Below 50 px wide nothing moves and nothing is clamped.
    SetClientSize(D(1000), D(700));
    const RECT before = ChildRect(g_editorWnd);
    // A tree width far below the least width would be raised by any layout run; finding it still
    // at 3 proves the layout returned early.
    g_treeWidth = 3;
    SetClientSize(45, D(700));
    LayoutWorkbench();
    EXPECT_EQ(g_treeWidth, 3);
    const RECT after = ChildRect(g_editorWnd);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
}

TEST_F(WorkbenchTest, SplitterDragsClampAndALostCaptureEndsThem) {
    OpenWithTabs(1);
    SetClientSize(D(1000), D(700));
    RECT client = {};
    GetClientRect(g_workbenchWnd, &client);
    const int W = client.right;
    const int H = client.bottom;
    // Coordinates are cut to 16 bits, so -500 reaches the window as a negative coordinate, as it
    // would for a pointer outside the window while the button is held and the window has the
    // capture.
    auto move = [](int x, int y) {
        SendMessageW(g_workbenchWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    };

    // The vertical band, and the first column right of it.
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({g_treeWidth + D(5), D(200)}));
    EXPECT_EQ(g_dragMode, 1);
    EXPECT_EQ(GetCapture(), g_workbenchWnd);
    // The tree width follows the pointer's x within the clamps: D(10) is raised to the least width
    // of D(140), and W + 500 is cut to W - D(260).
    move(D(10), D(200));
    EXPECT_EQ(g_treeWidth, D(140));
    move(-500, D(200));  // outside the window while the button is held
    EXPECT_EQ(g_treeWidth, D(140));
    move(W + 500, D(200));
    EXPECT_EQ(g_treeWidth, W - D(260));
    move(D(333), D(200));
    EXPECT_EQ(g_treeWidth, D(333));
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(g_dragMode, 0);
    EXPECT_NE(GetCapture(), g_workbenchWnd);

    // The horizontal band, and the tab strip's top row.
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({g_treeWidth + D(50), H - g_termPaneHeight}));
    EXPECT_EQ(g_dragMode, 2);
    move(D(600), H - D(10));
    EXPECT_EQ(g_termPaneHeight, D(90));
    move(D(600), -500);
    EXPECT_EQ(g_termPaneHeight, H - D(184));
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, 0);

    // A press below the header's edge outside both zones starts nothing.
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({g_treeWidth + D(6), D(200)}));
    EXPECT_EQ(g_dragMode, 0);
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, 0);

    // A capture taken away mid-drag ends the drag.
    const int tree = g_treeWidth;
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({g_treeWidth + D(2), D(200)}));
    ASSERT_EQ(g_dragMode, 1);
    // ReleaseCapture sends WM_CAPTURECHANGED; the window must end the drag there, since no
    // button-up follows, and later moves must then leave the tree width alone.
    ReleaseCapture();
    EXPECT_EQ(g_dragMode, 0);
    move(D(500), D(200));
    EXPECT_EQ(g_treeWidth, tree);
}

TEST_F(WorkbenchTest, ChatLineSendsUtf8AndCarriageReturnAndEmptiesTheLine) {
    OpenWithTabs(2);
    WaitForShells();
    // Tab 1 is active after OpenWithTabs, so the chat line goes only to it.
    const HWND terminal = g_tabs[1].terminal;
    SetWindowTextW(g_chatInput, L"h\x00E9llo \x20AC");
    SendMessageW(g_chatInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(WindowText(g_chatInput), L"");
    EXPECT_EQ(GetFocus(), terminal);
    // The hex echo shows the line sent as UTF-8, with the two non-ASCII characters as multi-byte
    // sequences, and a single carriage return byte at the end.
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"68 C3 A9 6C 6C 6F 20 E2 82 AC 0D"); }));
    EXPECT_FALSE(ScreenHas(g_tabs[0].terminal, L"68 C3 A9"));

    // An empty line sends nothing; a carriage return character is swallowed.
    SetFocus(g_chatInput);
    SendMessageW(g_chatInput, WM_KEYDOWN, VK_RETURN, 0);
    // Enter on an empty line sends nothing and keeps the focus; the WM_CHAR carriage return is not
    // inserted as text, so the line stays empty.
    SendMessageW(g_chatInput, WM_CHAR, L'\r', 0);
    EXPECT_EQ(GetFocus(), g_chatInput);
    EXPECT_EQ(WindowText(g_chatInput), L"");
}

TEST_F(WorkbenchTest, HeaderEditColoursAndStaticColours) {
    OpenWithTabs(1);
    const HDC dc = GetDC(g_chatInput);
    // Edit controls get the dark brush with cream text on ink; the static colour message below,
    // sent with no control handle, gets the panel brush and muted text, both set on the same DC.
    const LRESULT edit = SendMessageW(g_workbenchWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(g_chatInput));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(edit), g_darkBrush);
    EXPECT_EQ(GetTextColor(dc), THEME_CREAM);
    EXPECT_EQ(GetBkColor(dc), THEME_INK);
    const LRESULT stat = SendMessageW(g_workbenchWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(stat), g_panelBrush);
    EXPECT_EQ(GetTextColor(dc), THEME_MUTED);
    ReleaseDC(g_chatInput, dc);
}

TEST_F(WorkbenchTest, SplitterZonesSetTheSizingCursors) {
    OpenWithTabs(1);
    SetClientSize(D(1000), D(700));
    RECT client = {};
    GetClientRect(g_workbenchWnd, &client);
    const int H = client.bottom;
    // Each point is in client pixels; a non-null cursor means the window must claim WM_SETCURSOR
    // and set that cursor, a null one that it must leave the message to default handling.
    const struct {
        POINT at;
        const wchar_t* cursor;  // null: default handling
    } cases[] = {
        {{g_treeWidth, D(200)}, IDC_SIZEWE},
        {{g_treeWidth + D(5), D(200)}, IDC_SIZEWE},  // the strip's leftmost column
        {{g_treeWidth + D(2), D(20)}, nullptr},      // in the header
        {{g_treeWidth + D(50), H - g_termPaneHeight - D(5)}, IDC_SIZENS},
        {{g_treeWidth + D(50), H - g_termPaneHeight}, IDC_SIZENS},  // the strip's top row
        {{g_treeWidth + D(50), H - g_termPaneHeight + D(1)}, nullptr},
        {{D(50), D(200)}, nullptr},
    };
    for (const auto& c : cases) {
        // The handler reads the actual pointer position rather than WM_SETCURSOR's parameters, so
        // the pointer is moved first; a display that cannot move it skips the test.
        if (!MovePointerTo(g_workbenchWnd, c.at)) GTEST_SKIP() << "the display does not move the pointer";
        const LRESULT handled = SendMessageW(g_workbenchWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(g_workbenchWnd),
                                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(handled != FALSE, c.cursor != nullptr) << c.at.x << "," << c.at.y;
        if (c.cursor) {
            EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
        }
    }
}

// The frame's sizing border beside a splitter keeps the frame's own sizing
// cursor: below the vertical splitter the bottom border's, level with the
// horizontal one the right border's.
TEST_F(WorkbenchTest, TheSizingBorderKeepsTheFramesCursor) {
    OpenWithTabs(1);
    SetClientSize(D(1000), D(700));
    RECT client = {};
    GetClientRect(g_workbenchWnd, &client);
    const struct {
        const char* what;
        POINT at;  // client coordinates, outside the client area
        WORD hit;
        const wchar_t* cursor;
    } cases[] = {
        {"bottom border below the vertical splitter", {g_treeWidth + D(2), client.bottom + 2}, HTBOTTOM, IDC_SIZENS},
        {"right border level with the horizontal splitter",
         {client.right + 2, client.bottom - g_termPaneHeight - D(2)}, HTRIGHT, IDC_SIZEWE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!MovePointerTo(g_workbenchWnd, c.at)) GTEST_SKIP() << "the display does not move the pointer";
        // The cursor is reset to the arrow first, so the check below sees only what the
        // WM_SETCURSOR handling sets.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        // The hit-test code in the message is a frame border, so the splitter zones must not take
        // over even though the pointer lies in line with a splitter.
        SendMessageW(g_workbenchWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(g_workbenchWnd),
                     MAKELPARAM(c.hit, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
    }
}

// Tabs run on past the "⌫ CLEAR" box; where they overlap, a press goes to the tab.
TEST_F(WorkbenchTest, TabsRunUnderTheClearBoxAndTakeThePress) {
    // Six tabs in an 800 wide client reach past the left edge of the CLEAR box, so at least one
    // tab rectangle overlaps it.
    OpenWithTabs(6);
    SetClientSize(D(800), D(600));
    // Tab 0 is made active first, so activating the overlapping tab is a visible change.
    Press(Centre(g_tabRects[0]));
    ASSERT_EQ(g_activeTab, 0);
    int overlapping = -1;
    // The loop keeps the last tab that overlaps the CLEAR box.
    for (size_t i = 0; i < g_tabRects.size(); ++i) {
        RECT common = {};
        if (IntersectRect(&common, &g_tabRects[i], &g_clearRect)) overlapping = static_cast<int>(i);
    }
    ASSERT_GE(overlapping, 0);
    const RECT& tab = g_tabRects[static_cast<size_t>(overlapping)];
    RECT common = {};
    IntersectRect(&common, &tab, &g_clearRect);
    RECT glyph = g_tabCloseRects[static_cast<size_t>(overlapping)];
    // The point is one pixel inside the left edge of the overlap, halfway down; if it falls on the
    // close glyph it moves just left of the glyph, and it must still lie in the CLEAR box.
    POINT p = {common.left + 1, (common.top + common.bottom) / 2};
    if (PtInRect(&glyph, p)) p.x = glyph.left - 1;
    ASSERT_TRUE(PtInRect(&g_clearRect, p));
    Press(p);
    EXPECT_EQ(g_activeTab, overlapping);
    // The press activated the tab and neither cleared nor closed anything: the tab count is still
    // six.
    EXPECT_EQ(g_tabs.size(), 6u);
}

// Every shell ends with the Workbench, and twenty rounds of three tabs leave no
// thread or handle behind.
TEST_F(WorkbenchTest, ClosingEndsEveryShellAndLeavesNothingBehind) {
    auto round = [&](std::vector<HANDLE>* shells) {
        OpenWithTabs(3);
        WaitForShells();
        for (const WorkbenchTab& tab : g_tabs) {
            HANDLE shell = nullptr;
            // The process handle is duplicated with SYNCHRONIZE because the tab and its terminal
            // are gone after WM_CLOSE, and the duplicate lets the test wait for each shell to
            // exit.
            DuplicateHandle(GetCurrentProcess(), TerminalFromWindow(tab.terminal)->process.hProcess,
                            GetCurrentProcess(), &shell, SYNCHRONIZE, FALSE, 0);
            shells->push_back(shell);
        }
        SendMessageW(g_workbenchWnd, WM_CLOSE, 0, 0);
        // WM_CLOSE tears the Workbench down synchronously: the window global, the tab list and the
        // active index are reset before SendMessageW returns.
        EXPECT_EQ(g_workbenchWnd, nullptr);
        EXPECT_TRUE(g_tabs.empty());
        EXPECT_EQ(g_activeTab, -1);
        PumpFor(20);
    };
    std::vector<HANDLE> shells;
    round(&shells);  // warms up the thread pool and GDI
    for (HANDLE shell : shells) {
        EXPECT_EQ(WaitForSingleObject(shell, 5000), WAIT_OBJECT_0) << "a shell still runs";
        CloseHandle(shell);
    }
    shells.clear();
    PumpFor(200);
    // The counts are taken after the warm-up round, so one-time allocations by the thread pool and
    // GDI are not counted as leaks.
    const DWORD handlesBefore = HandleCount();
    const int threadsBefore = ThreadCount();
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i) {
        round(&shells);
        for (HANDLE shell : shells) {
            EXPECT_EQ(WaitForSingleObject(shell, 5000), WAIT_OBJECT_0) << "a shell still runs";
            CloseHandle(shell);
        }
        shells.clear();
    }
    // Exiting threads and handles can take a moment to go away, so the counts are polled for up to
    // five seconds; the limits below allow two extra of each.
    PumpUntil([&] { return ThreadCount() <= threadsBefore && HandleCount() <= handlesBefore; }, 5000);
    const DWORD handlesAfter = HandleCount();
    const int threadsAfter = ThreadCount();
    printf("[ workbench ] %d open/close rounds of 3 tabs: handles %lu -> %lu, threads %d -> %d\n", kRounds,
           static_cast<unsigned long>(handlesBefore), static_cast<unsigned long>(handlesAfter), threadsBefore,
           threadsAfter);
    EXPECT_LE(handlesAfter, handlesBefore + 2);
    EXPECT_LE(threadsAfter, threadsBefore + 2);
}

TEST_F(WorkbenchTest, AReopenedWorkbenchStartsClean) {
    const std::wstring second = MakeFolder(L"second");
    OpenWithTabs(3);
    g_treeWidth = D(400);
    g_termPaneHeight = D(200);
    g_openFilePath = L"C:\\src\\main.cpp";
    g_editorDirty = true;
    // The highlight is keyed by a lowercased path and ends well in the future, so only the
    // teardown can remove it.
    g_changeHighlights[L"c:\\src\\main.cpp"] = {RGB(1, 2, 3), GetTickCount64() + 100000};
    DoubleClick(Centre(g_tabRects[2]));
    ASSERT_NE(g_renameEdit, nullptr);
    // A press in the vertical band starts a drag, so the teardown below runs with the rename box
    // open and a drag in progress.
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({g_treeWidth + D(2), D(200)}));
    const int tick = g_animTick;
    DestroyWindow(g_workbenchWnd);
    PumpFor(50);
    EXPECT_EQ(g_renameEdit, nullptr);
    EXPECT_EQ(g_renameTab, -1);
    EXPECT_EQ(g_dragMode, 0);

    OpenWorkbench(GetModuleHandleW(nullptr), owner_, second, L"", false);
    ASSERT_NE(g_workbenchWnd, nullptr);
    EXPECT_EQ(g_rootFolder, second);
    EXPECT_EQ(g_tabs.size(), 1u);
    EXPECT_EQ(g_activeTab, 0);
    // The splitters go back to D(300) and D(280) and the editor forgets its file and dirty flag,
    // not keeping the values from the destroyed window.
    EXPECT_EQ(g_treeWidth, D(300));
    EXPECT_EQ(g_termPaneHeight, D(280));
    EXPECT_TRUE(g_openFilePath.empty());
    EXPECT_FALSE(g_editorDirty);
    EXPECT_TRUE(g_changeHighlights.empty());
    // Only the new root's level is loaded.
    EXPECT_EQ(g_expandedFolders, std::set<HTREEITEM>{TreeView_GetRoot(g_treeWnd)});
    // The animation tick is not reset to zero by a new window.
    EXPECT_GE(g_animTick, tick);
    EXPECT_EQ(WindowText(g_workbenchWnd), L"Torvex Workbench \x2014 " + second);
    EXPECT_EQ(GetFocus(), g_chatInput);
}

TEST_F(WorkbenchTest, ConsoleClosingDestroysItsWorkbenchFirst) {
    console_test::DeleteSettingsKey();
    const HWND console = console_test::CreateTestConsole();
    ASSERT_NE(console, nullptr);
    OpenWorkbench(GetModuleHandleW(nullptr), console, root_, L"", false);
    ASSERT_NE(g_workbenchWnd, nullptr);
    // The flag is static because only a lambda without captures converts to the subclass procedure
    // type.
    static bool workbenchGoneAtConsoleDestroy = false;
    workbenchGoneAtConsoleDestroy = false;
    // Subclass id 7 records, as the console receives WM_DESTROY, whether the Workbench global was
    // already cleared, that is whether the Workbench was destroyed before its owner.
    SetWindowSubclass(
        console,
        [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
            if (message == WM_DESTROY) workbenchGoneAtConsoleDestroy = g_workbenchWnd == nullptr;
            return DefSubclassProc(window, message, wParam, lParam);
        },
        7, 0);
    console_test::CloseTestConsole(console);
    EXPECT_FALSE(IsWindow(console));
    EXPECT_TRUE(workbenchGoneAtConsoleDestroy);
    EXPECT_EQ(g_workbenchWnd, nullptr);
    console_test::DeleteSettingsKey();
}

// Closing the console with unsaved editor text in its Workbench asks first:
// Cancel keeps both windows and the text, Don't save closes both.
TEST_F(WorkbenchTest, ConsoleClosingAsksAboutUnsavedEditorText) {
    // Static because the hook must be a lambda without captures; it records the button set of each
    // question and returns the answer set before the close.
    static std::vector<UINT> questions;
    static int answer = IDCANCEL;
    questions.clear();
    g_editorMessageBox = [](HWND, LPCWSTR, LPCWSTR, UINT buttons) -> int {
        questions.push_back(buttons & MB_TYPEMASK);
        return answer;
    };
    const std::wstring path = root_ + L"\\notes.txt";
    ASSERT_NO_FATAL_FAILURE(WriteBytes(path, "kept\r\n"));

    console_test::DeleteSettingsKey();
    const HWND console = console_test::CreateTestConsole();
    ASSERT_NE(console, nullptr);
    OpenWorkbench(GetModuleHandleW(nullptr), console, root_, L"", false);
    ASSERT_NE(g_workbenchWnd, nullptr);
    OpenFileInEditor(path);
    // Appending three bytes through Scintilla makes the editor dirty, and the pump lets the change
    // reach g_editorDirty.
    SendMessageW(g_editorWnd, SCI_APPENDTEXT, 3, reinterpret_cast<LPARAM>("new"));
    PumpFor(50);
    ASSERT_TRUE(g_editorDirty);

    answer = IDCANCEL;
    // Cancel stops the whole close: one Yes/No/Cancel question was asked and the console, the
    // Workbench and the unsaved text all remain.
    SendMessageW(console, WM_CLOSE, 0, 0);
    EXPECT_EQ(questions, std::vector<UINT>{MB_YESNOCANCEL});
    EXPECT_TRUE(IsWindow(console));
    EXPECT_NE(g_workbenchWnd, nullptr);
    EXPECT_TRUE(g_editorDirty);

    answer = IDNO;
    console_test::CloseTestConsole(console);
    // The second close asks once more; "No" means do not save, and both windows are destroyed.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(IsWindow(console));
    EXPECT_EQ(g_workbenchWnd, nullptr);
    // The real message box is restored so later tests are not answered by the hook.
    g_editorMessageBox = MessageBoxW;
    DeleteFileW(path.c_str());
    console_test::DeleteSettingsKey();
}

// The tab strip painted into a memory bitmap: three tabs, the first unread,
// the second idle, the third active and busy.
TEST_F(WorkbenchTest, TabStripPixels) {
    OpenWithTabs(3);
    WaitForShells();
    ASSERT_TRUE(WaitAllQuiet());
    // Tab 0 gets the unread marker and tab 1 none by hand, so the painted strip shows one tab of
    // each kind.
    g_tabs[0].unread = true;
    g_tabs[1].unread = false;
    const HWND busyTerminal = g_tabs[2].terminal;
    TerminalSendLine(busyTerminal, L"lines");
    // Tab 2 is the active one and is running "lines", so its gear is painted in the busy state.
    ASSERT_TRUE(PumpUntil([&] { return IsTerminalBusy(busyTerminal); }));
    g_tabs[0].unread = true;
    g_tabs[1].unread = false;

    RECT client = {};
    GetClientRect(g_workbenchWnd, &client);
    MemoryCanvas canvas(client.right, client.bottom);
    MemoryCanvas turned(client.right, client.bottom);
    // Two paints with the tick at 0 and at 3 give two gear positions, which the comparison further
    // down tells apart.
    g_animTick = 0;
    DrawTabStrip(canvas.dc, client);
    g_animTick = 3;
    DrawTabStrip(turned.dc, client);
    ASSERT_TRUE(IsTerminalBusy(busyTerminal)) << "the paints took longer than the busy window";

    const RECT* tabs = g_tabRects.data();
    const int mid = (tabs[0].top + tabs[0].bottom) / 2;
    // Fills and outlines: ink and brass for the active tab, umber and bronze otherwise.
    EXPECT_EQ(canvas.At(tabs[2].left + D(40), tabs[2].top + 4), THEME_INK);
    EXPECT_EQ(canvas.At(tabs[1].left + D(40), tabs[1].top + 4), THEME_UMBER);
    EXPECT_EQ(canvas.At(tabs[2].left, mid), THEME_BRASS);
    EXPECT_EQ(canvas.At(tabs[1].left, mid), THEME_BRONZE);
    EXPECT_EQ(canvas.At(tabs[0].right + 2, mid), THEME_PANEL);  // the gap between tabs
    // The unread dot covers the gear's centre.
    EXPECT_EQ(canvas.At(tabs[0].left + D(15), mid), RGB(22, 198, 12));

    // Counts the pixels of one colour in the square of D(9) around the gear's centre of the given
    // tab, on the given canvas.
    auto countColour = [&](const MemoryCanvas& c, const RECT& tab, COLORREF colour) {
        int count = 0;
        const int cx = tab.left + D(15);
        for (int y = mid - D(9); y <= mid + D(9); ++y)
            for (int x = cx - D(9); x <= cx + D(9); ++x) count += c.At(x, y) == colour;
        return count;
    };
    // The busy gear is brass and turns; the idle one is bronze.
    EXPECT_GT(countColour(canvas, tabs[2], THEME_BRASS), 0);
    EXPECT_GT(countColour(canvas, tabs[1], THEME_BRONZE), 0);
    EXPECT_EQ(countColour(canvas, tabs[1], THEME_BRASS), 0);
    bool differs = false;
    const int cx = tabs[2].left + D(15);
    for (int y = mid - D(9); y <= mid + D(9) && !differs; ++y)
        for (int x = cx - D(9); x <= cx + D(9) && !differs; ++x) differs = canvas.At(x, y) != turned.At(x, y);
    EXPECT_TRUE(differs) << "the busy gear did not turn";

    // "+" right after the last tab, "⌫ CLEAR" at the right edge, both outlined in bronze.
    EXPECT_EQ(g_newTabRect.left, tabs[2].right + D(4));
    EXPECT_EQ(canvas.At(g_newTabRect.left, mid), THEME_BRONZE);
    EXPECT_EQ(g_clearRect.left, client.right - D(86));
    EXPECT_EQ(g_clearRect.right, client.right - D(6));
    EXPECT_EQ(canvas.At(g_clearRect.left, mid), THEME_BRONZE);
    // A box counts as drawn if any pixel two pixels or more inside its edge differs from the panel
    // colour, that is if its text or glyph was drawn.
    auto inked = [&](const RECT& box) {
        for (int y = box.top + 2; y < box.bottom - 2; ++y)
            for (int x = box.left + 2; x < box.right - 2; ++x)
                if (canvas.At(x, y) != THEME_PANEL) return true;
        return false;
    };
    EXPECT_TRUE(inked(g_newTabRect));
    EXPECT_TRUE(inked(g_clearRect));
}

// Figures for the closing note, not a timed test: run with
// --gtest_also_run_disabled_tests --gtest_filter=*Measure*.
TEST_F(WorkbenchTest, DISABLED_MeasureIdleAndFloodingCpu) {
    // GetProcessTimes gives kernel and user time in 100 ns units; dividing by 10000 turns each
    // into milliseconds.
    auto cpuMs = [] {
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        auto ms = [](FILETIME t) {
            return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
        };
        return ms(kernel) + ms(user);
    };
    // Reads the number after the last "flood line " on the screen, 11 characters after the match,
    // and returns 0 while no such line is shown.
    auto floodLines = [](HWND terminal) {
        const std::wstring text = ScreenText(TerminalFromWindow(terminal));
        const size_t at = text.rfind(L"flood line ");
        return at == std::wstring::npos ? 0UL : std::wcstoul(text.c_str() + at + 11, nullptr, 10);
    };
    // The test's own pumping costs something too: measured alone first.
    double start = cpuMs();
    PumpFor(30000);
    printf("[ measure ] no Workbench, the same pumping, 30 s: %.0f ms CPU\n", cpuMs() - start);
    OpenWithTabs(8);
    WaitForShells();
    WaitAllQuiet();
    start = cpuMs();
    PumpFor(30000);
    printf("[ measure ] idle Workbench, 8 idle tabs, 30 s: %.0f ms CPU\n", cpuMs() - start);

    for (int tabs : {8, 1}) {
        // The window is destroyed before each run, so each run opens a new Workbench with exactly
        // `tabs` tabs.
        if (g_workbenchWnd) DestroyWindow(g_workbenchWnd);
        PumpFor(200);
        OpenWithTabs(tabs);
        WaitForShells();
        const HWND flooding = g_tabs.back().terminal;
        TerminalSendLine(flooding, L"flood");
        PumpUntil([&] { return ScreenHas(flooding, L"flood line"); });
        // The line count at the start of the 10 s is subtracted from the count at the end, giving
        // the lines shown during the measurement.
        const unsigned long first = floodLines(flooding);
        start = cpuMs();
        PumpFor(10000);
        printf("[ measure ] %d tab(s), the active one flooding, 10 s: %.0f ms CPU, %lu lines shown\n", tabs,
               cpuMs() - start, floodLines(flooding) - first);
    }
}

}  // namespace
