// Layout of the Workbench's children, the two splitters, the title and the chat line.
#include "terminal/terminal_window.h"
#include "workbench/workbench_state.h"

namespace {

constexpr int kHeader = 34;
constexpr int kSplitter = 5;
constexpr int kUsagePanel = 120;
constexpr int kTabStrip = 30;
constexpr int kChatLine = 30;
constexpr int kLeastTreeWidth = 140;
constexpr int kRightColumnReserve = 260;
constexpr int kLeastTermPane = 90;
constexpr int kEditorReserve = 150;
constexpr int kLeastClientWidth = 50;  // pixels

RECT WorkbenchClient() {
    RECT client = {};
    if (g_workbenchWnd) GetClientRect(g_workbenchWnd, &client);
    return client;
}

// 0 outside both zones, else the drag mode a press there starts. The bounds
// are inclusive, so each zone is one pixel wider than its band.
int SplitterZoneAt(int x, int y) {
    const RECT client = WorkbenchClient();
    const int H = client.bottom;
    if (x >= g_treeWidth && x <= g_treeWidth + WbDip(kSplitter) && y > WbDip(kHeader)) return 1;
    if (y >= H - g_termPaneHeight - WbDip(kSplitter) && y <= H - g_termPaneHeight && x > g_treeWidth) return 2;
    return 0;
}

void MoveChild(HWND child, int x, int y, int width, int height) {
    if (child) MoveWindow(child, x, y, width, height, TRUE);
}

}  // namespace

void LayoutWorkbench() {
    const RECT client = WorkbenchClient();
    const int W = client.right;
    const int H = client.bottom;
    if (W < kLeastClientWidth) return;

    // The upper bounds come last and win over the lower ones in a small window.
    if (g_treeWidth < WbDip(kLeastTreeWidth)) g_treeWidth = WbDip(kLeastTreeWidth);
    if (g_treeWidth > W - WbDip(kRightColumnReserve)) g_treeWidth = W - WbDip(kRightColumnReserve);
    if (g_termPaneHeight < WbDip(kLeastTermPane)) g_termPaneHeight = WbDip(kLeastTermPane);
    if (g_termPaneHeight > H - WbDip(kEditorReserve) - WbDip(kHeader))
        g_termPaneHeight = H - WbDip(kEditorReserve) - WbDip(kHeader);

    const int rightLeft = g_treeWidth + WbDip(kSplitter);
    const int rightWidth = W - g_treeWidth - WbDip(kSplitter);
    MoveChild(g_saveButton, W - WbDip(120), WbDip(4), WbDip(112), WbDip(26));
    MoveChild(g_treeWnd, 0, WbDip(kHeader), g_treeWidth, H - WbDip(kUsagePanel) - WbDip(kHeader));
    MoveChild(g_editorWnd, rightLeft, WbDip(kHeader), rightWidth,
              H - g_termPaneHeight - WbDip(kSplitter) - WbDip(kHeader));
    for (size_t i = 0; i < g_tabs.size(); ++i) {
        const HWND terminal = g_tabs[i].terminal;
        if (!terminal) continue;
        MoveChild(terminal, rightLeft, H - g_termPaneHeight + WbDip(kTabStrip), rightWidth,
                  g_termPaneHeight - WbDip(kTabStrip) - WbDip(kChatLine));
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
    const int zone = SplitterZoneAt(p.x, p.y);
    if (zone == 0) return false;
    SetCursor(LoadCursorW(nullptr, zone == 1 ? IDC_SIZEWE : IDC_SIZENS));
    return true;
}

bool StartSplitterDrag(int x, int y) {
    const int zone = SplitterZoneAt(x, y);
    if (zone == 0) return false;
    g_dragMode = zone;
    SetCapture(g_workbenchWnd);
    return true;
}

void OnSplitterDragMove(int x, int y) {
    if (g_dragMode == 0) return;
    if (g_dragMode == 1) {
        g_treeWidth = x;
    } else {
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
        const int length = GetWindowTextLengthW(edit);
        if (length > 0 && g_activeTab >= 0 && g_activeTab < static_cast<int>(g_tabs.size())) {
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            const int copied = GetWindowTextW(edit, text.data(), length + 1);
            text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
            if (!text.empty()) {
                TerminalSendLine(g_tabs[static_cast<size_t>(g_activeTab)].terminal, text);
                SetWindowTextW(edit, L"");
            }
        }
        return 0;
    }
    if (message == WM_CHAR && wParam == '\r') return 0;
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, ChatInputWndProc, kChatSubclassId);
    return DefSubclassProc(edit, message, wParam, lParam);
}
