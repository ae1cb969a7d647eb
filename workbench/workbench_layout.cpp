// Layout of the Workbench's children, the two splitters, the title and the chat line.
#include "common/window_text.h"
#include "terminal/terminal_window.h"
#include "workbench/workbench_geometry.h"
#include "workbench/workbench_state.h"

namespace {

// Heights in device-independent pixels, scaled with WbDip where used. The usage panel's 120 must
// stay equal to the 120 that the window's paint and timer give the panel rectangle.
constexpr int kUsagePanel = 120;
constexpr int kTabStrip = 30;
constexpr int kChatLine = 30;

// The layout's lengths at the Workbench's DPI.
WorkbenchMetrics ScaledMetrics() {
    // The defaults come from the struct's initialisers and are scaled one by one: at 144 DPI the
    // 34-pixel header becomes MulDiv(34, 144, 96) = 51.
    const WorkbenchMetrics dip;
    WorkbenchMetrics m;
    m.header = WbDip(dip.header);
    m.splitter = WbDip(dip.splitter);
    m.leastTreeWidth = WbDip(dip.leastTreeWidth);
    m.rightColumnReserve = WbDip(dip.rightColumnReserve);
    m.leastTermPane = WbDip(dip.leastTermPane);
    m.editorReserve = WbDip(dip.editorReserve);
    return m;
}

// With no window the rectangle stays all zero, so LayoutWorkbench sees width 0 and ClampSplitters
// declines.
RECT WorkbenchClient() {
    RECT client = {};
    if (g_workbenchWnd) GetClientRect(g_workbenchWnd, &client);
    return client;
}

int SplitterZoneAtPoint(int x, int y) {
    return SplitterZoneAt(x, y, WorkbenchClient().bottom, g_treeWidth, g_termPaneHeight, ScaledMetrics());
}

void MoveChild(HWND child, int x, int y, int width, int height) {
    if (child) MoveWindow(child, x, y, width, height, TRUE);
}

}  // namespace

void LayoutWorkbench() {
    const RECT client = WorkbenchClient();
    const int W = client.right;
    const int H = client.bottom;
    const WorkbenchMetrics m = ScaledMetrics();
    // The clamp writes back into the globals, so a drag past a limit is pulled back here and the
    // stored value stays in range.
    if (!ClampSplitters(W, H, m, &g_treeWidth, &g_termPaneHeight)) return;

    const int rightLeft = g_treeWidth + m.splitter;
    const int rightWidth = W - g_treeWidth - m.splitter;
    MoveChild(g_saveButton, W - WbDip(120), WbDip(4), WbDip(112), WbDip(26));
    // The tree stops above the usage panel, which the window paints itself at the bottom of the
    // left column.
    MoveChild(g_treeWnd, 0, m.header, g_treeWidth, H - WbDip(kUsagePanel) - m.header);
    MoveChild(g_editorWnd, rightLeft, m.header, rightWidth, H - g_termPaneHeight - m.splitter - m.header);
    for (size_t i = 0; i < g_tabs.size(); ++i) {
        const HWND terminal = g_tabs[i].terminal;
        if (!terminal) continue;
        // Each terminal sits under the tab strip and over the chat line: a 280-pixel pane at 96
        // DPI leaves 280 - 30 - 30 = 220 pixels for it.
        MoveChild(terminal, rightLeft, H - g_termPaneHeight + WbDip(kTabStrip), rightWidth,
                  g_termPaneHeight - WbDip(kTabStrip) - WbDip(kChatLine));
        // All the tabs' terminals share this rectangle, and only the active one is shown.
        ShowWindow(terminal, static_cast<int>(i) == g_activeTab ? SW_SHOW : SW_HIDE);
    }
    MoveChild(g_chatInput, rightLeft, H - WbDip(kChatLine), rightWidth, WbDip(kChatLine));
}

void UpdateWorkbenchTitle() {
    if (!g_workbenchWnd) return;
    std::wstring title = L"Torvex Workbench \x2014 " + g_rootFolder;
    if (!g_openFilePath.empty()) {
        title += L"  \x00B7  " + g_openFilePath;
        if (g_editorDirty) title += L" *";
    }
    SetWindowTextW(g_workbenchWnd, title.c_str());
}

bool SetSplitterCursor() {
    POINT p = {};
    if (!g_workbenchWnd || !GetCursorPos(&p) || !ScreenToClient(g_workbenchWnd, &p)) return false;
    const int zone = SplitterZoneAtPoint(p.x, p.y);
    if (zone == 0) return false;
    SetCursor(LoadCursorW(nullptr, zone == 1 ? IDC_SIZEWE : IDC_SIZENS));
    return true;
}

bool StartSplitterDrag(int x, int y) {
    const int zone = SplitterZoneAtPoint(x, y);
    if (zone == 0) return false;
    g_dragMode = zone;
    // Capture keeps the mouse moves coming while the pointer is outside the window, until
    // EndSplitterDrag or a capture loss ends the drag.
    SetCapture(g_workbenchWnd);
    return true;
}

void OnSplitterDragMove(int x, int y) {
    if (g_dragMode == 0) return;
    if (g_dragMode == 1) {
        // Raw positions are stored unclamped; LayoutWorkbench clamps them next.
        g_treeWidth = x;
    } else {
        // The pane height is measured up from the client bottom.
        g_termPaneHeight = WorkbenchClient().bottom - y;
    }
    LayoutWorkbench();
    InvalidateRect(g_workbenchWnd, nullptr, FALSE);
}

void EndSplitterDrag() {
    if (g_dragMode == 0) return;
    g_dragMode = 0;
    ReleaseCapture();
}

LRESULT CALLBACK ChatInputWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        const std::wstring text = GetWindowString(edit);
        // A message that no running shell took stays in the line.
        if (!text.empty() && TerminalSendLine(ActiveTabTerminal(), text))
            SetWindowTextW(edit, L"");
        // Enter is never passed on, whether or not the line went out.
        return 0;
    }
    // The character that follows the Enter key press is swallowed too, so the edit control never
    // handles it.
    if (message == WM_CHAR && wParam == '\r') return 0;
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, ChatInputWndProc, kChatSubclassId);
    return DefSubclassProc(edit, message, wParam, lParam);
}
