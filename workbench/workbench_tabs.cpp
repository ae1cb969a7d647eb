// Agent tabs: adding, activating, closing and renaming them, and the tab strip.
#include <windowsx.h>

#include "common/paint.h"
#include "common/palette.h"
#include "common/window_text.h"
#include "terminal/terminal_window.h"
#include "workbench/workbench_geometry.h"
#include "workbench/workbench_state.h"

namespace {

// The unread dot and label colours, and how far the busy gear turns per timer tick.
constexpr COLORREF kUnreadDot = RGB(22, 198, 12);
constexpr COLORREF kUnreadLabel = RGB(78, 201, 106);
constexpr double kGearTurnPerTick = 0.22;

// The tab that the last single press landed on, -1 for none: a double click
// renames only the tab that both of its clicks hit.
int g_pressedTab = -1;

// True only for an index into the current g_tabs; ActivateTab and CloseTab check their argument
// with it.
bool IsTabIndex(int index) { return index >= 0 && index < static_cast<int>(g_tabs.size()); }

void InvalidateWorkbench() {
    if (g_workbenchWnd) InvalidateRect(g_workbenchWnd, nullptr, FALSE);
}

// ActivateTab without its index check: marks it read, re-roots the tree,
// lays out, focuses its terminal and repaints.
void ShowActiveTab() {
    WorkbenchTab& tab = g_tabs[static_cast<size_t>(g_activeTab)];
    tab.unread = false;
    const std::wstring folder = tab.folder;
    SetTreeRoot(folder);
    LayoutWorkbench();
    const HWND terminal = g_tabs[static_cast<size_t>(g_activeTab)].terminal;
    if (terminal) SetFocus(terminal);
    InvalidateWorkbench();
}

// Returns the index of the first rectangle that contains p, or -1 when none does or the list is
// empty.
int HitTab(const std::vector<RECT>& rects, POINT p) {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (PtInRect(&rects[i], p)) return static_cast<int>(i);
    }
    return -1;
}

// A new tab copies the active tab's folder and command and starts the command only when there is
// one; with no active tab it opens a shell in the root folder.
void OpenNewTabFromActive() {
    std::wstring folder = g_rootFolder;
    std::wstring command;
    if (IsTabIndex(g_activeTab)) {
        folder = g_tabs[static_cast<size_t>(g_activeTab)].folder;
        command = g_tabs[static_cast<size_t>(g_activeTab)].command;
    }
    AddAgentTab(folder, command, !command.empty());
}

void CancelTabRename() {
    // The globals are cleared before the destroy, so the focus loss that destruction brings
    // commits nothing and the typed text is dropped.
    const HWND box = g_renameEdit;
    g_renameEdit = nullptr;
    g_renameTab = -1;
    if (box) DestroyWindow(box);
    InvalidateWorkbench();
}

void DrawCentredText(HDC dc, const wchar_t* text, COLORREF colour, RECT rect) {
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void DrawTab(HDC dc, const WorkbenchTab& tab, bool active, const RECT& r, RECT* closeRect) {
    FillSolid(dc, r, active ? THEME_INK : THEME_UMBER);
    // The active tab gets a two-pixel brass outline, the others a one-pixel bronze one.
    OutlineRect(dc, r, active ? 2 : 1, active ? THEME_BRASS : THEME_BRONZE);

    const bool busy = IsTerminalBusy(tab.terminal);
    const int cx = r.left + WbDip(15);
    const int cy = (r.top + r.bottom) / 2;
    // The gear turns only while its terminal is busy: at tick 10 its phase is 2.2, and an idle
    // gear stays at 0.
    const double phase = busy ? g_animTick * kGearTurnPerTick : 0.0;
    DrawGearOrnament(dc, cx, cy, WbDip(7), 8, 0.58, phase, 2, busy ? THEME_BRASS : THEME_BRONZE);

    // The unread dot is drawn over the gear's centre and covers part of it.
    if (tab.unread) {
        const int radius = WbDip(5);
        const HBRUSH brush = CreateSolidBrush(kUnreadDot);
        const HGDIOBJ oldBrush = SelectObject(dc, brush);
        const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }

    const COLORREF labelColour = tab.unread ? kUnreadLabel : (active ? THEME_CREAM : THEME_MUTED);
    // The label leaves 28 pixels on the left for the gear and 22 on the right for the close mark,
    // and is cut with an ellipsis when too long.
    RECT labelRect = {r.left + WbDip(28), r.top, r.right - WbDip(22), r.bottom};
    SetTextColor(dc, labelColour);
    DrawTextW(dc, tab.label.c_str(), static_cast<int>(tab.label.size()), &labelRect,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    *closeRect = {r.right - WbDip(20), r.top, r.right - WbDip(4), r.bottom};
    DrawCentredText(dc, L"\x2715", THEME_MUTED, *closeRect);
}

}  // namespace

HWND ActiveTabTerminal() {
    return IsTabIndex(g_activeTab) ? g_tabs[static_cast<size_t>(g_activeTab)].terminal : nullptr;
}

void AddAgentTab(const std::wstring& folder, const std::wstring& command, bool autorun) {
    WorkbenchTab tab;
    tab.folder = folder;
    tab.command = command;
    // A tab without a command is labelled shell.
    tab.label = command.empty() ? std::wstring(L"shell") : command;
    // The terminal gets the command to run only with autorun; otherwise the tab keeps the command
    // but starts idle.
    tab.terminal = CreateTerminal(g_workbenchHinstance, g_workbenchWnd, IDC_WB_TERMINAL, folder,
                                  autorun ? command : std::wstring());
    g_tabs.push_back(std::move(tab));
    // Each new tab becomes the active one.
    ActivateTab(static_cast<int>(g_tabs.size()) - 1);
}

void ActivateTab(int index) {
    if (!IsTabIndex(index)) return;
    g_activeTab = index;
    ShowActiveTab();
}

void CloseTab(int index) {
    // The last remaining tab cannot be closed.
    if (!IsTabIndex(index) || g_tabs.size() < 2) return;
    // An open rename box names its tab by index: settle it while that still holds.
    if (g_renameEdit) CommitTabRename();
    const HWND terminal = g_tabs[static_cast<size_t>(index)].terminal;
    if (terminal) DestroyWindow(terminal);
    g_tabs.erase(g_tabs.begin() + index);
    const int count = static_cast<int>(g_tabs.size());
    // Closing tab 1 of four while tab 3 is active leaves tab 2 active, the same terminal; closing
    // the active last tab selects the one before it.
    g_activeTab = ActiveTabAfterClose(g_activeTab, index, count);
    ShowActiveTab();
}

void DrawTabStrip(HDC dc, const RECT& client) {
    const int W = client.right;
    const int H = client.bottom;
    // The strip is the 30-pixel band just under the horizontal splitter, the same rectangle that
    // OnWorkbenchTimer invalidates.
    const RECT strip = {g_treeWidth + WbDip(5), H - g_termPaneHeight, W, H - g_termPaneHeight + WbDip(30)};
    FillSolid(dc, strip, THEME_PANEL);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = SelectObject(dc, g_workbenchUiFont);

    // Hit rectangles are rebuilt on every paint, so presses are tested against what was last
    // drawn.
    g_tabRects.assign(g_tabs.size(), RECT{});
    g_tabCloseRects.assign(g_tabs.size(), RECT{});
    const int top = strip.top + WbDip(3);
    const int bottom = strip.bottom - WbDip(2);
    int x = strip.left + WbDip(4);
    for (size_t i = 0; i < g_tabs.size(); ++i) {
        // Tabs are 150 pixels wide with 4-pixel gaps: at 96 DPI the third tab starts at strip.left
        // + 4 + 2 * 154.
        const RECT r = {x, top, x + WbDip(150), bottom};
        g_tabRects[i] = r;
        DrawTab(dc, g_tabs[i], static_cast<int>(i) == g_activeTab, r, &g_tabCloseRects[i]);
        x = r.right + WbDip(4);
    }

    g_newTabRect = {x, top, x + WbDip(30), bottom};
    OutlineRect(dc, g_newTabRect, 1, THEME_BRONZE);
    DrawCentredText(dc, L"+", THEME_BRASS, g_newTabRect);

    // The clear button is pinned to the right edge, whatever the number of tabs.
    g_clearRect = {W - WbDip(86), top, W - WbDip(6), bottom};
    OutlineRect(dc, g_clearRect, 1, THEME_BRONZE);
    DrawCentredText(dc, L"\x232B CLEAR", THEME_MUTED, g_clearRect);
    SelectObject(dc, oldFont);
}

void OnTabStripPress(POINT p) {
    g_pressedTab = -1;
    // Close marks lie inside their tab rectangles, so they are tested first.
    const int close = HitTab(g_tabCloseRects, p);
    if (close >= 0) {
        CloseTab(close);
        return;
    }
    const int tab = HitTab(g_tabRects, p);
    if (tab >= 0) {
        g_pressedTab = tab;
        ActivateTab(tab);
    } else if (PtInRect(&g_newTabRect, p)) {
        OpenNewTabFromActive();
    } else if (PtInRect(&g_clearRect, p)) {
        // Clear acts on the active tab's terminal, if there is one.
        if (const HWND terminal = ActiveTabTerminal()) ClearTerminal(terminal);
    }
}

void OnTabStripDoubleClick(POINT p) {
    // The press is used up here, so a later double click needs a fresh single press before it can
    // rename.
    const int pressed = g_pressedTab;
    g_pressedTab = -1;
    const int index = HitTab(g_tabRects, p);
    if (!IsTabIndex(index) || index != pressed) return;
    // A rename already open on another tab is committed before the new box takes its place.
    if (g_renameEdit) CommitTabRename();
    g_renameTab = index;
    const RECT& r = g_tabRects[static_cast<size_t>(index)];
    // The edit box is inset 2 pixels inside the tab and starts with the current label, which is
    // then all selected.
    g_renameEdit = CreateWindowExW(0, L"EDIT", g_tabs[static_cast<size_t>(index)].label.c_str(),
                                   WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left + WbDip(2), r.top + WbDip(2),
                                   r.right - r.left - WbDip(4), r.bottom - r.top - WbDip(4), g_workbenchWnd, nullptr,
                                   g_workbenchHinstance, nullptr);
    // If the box cannot be made, no rename is left pending.
    if (!g_renameEdit) {
        g_renameTab = -1;
        return;
    }
    SendMessageW(g_renameEdit, WM_SETFONT, reinterpret_cast<WPARAM>(g_workbenchUiFont), TRUE);
    SetWindowSubclass(g_renameEdit, RenameEditWndProc, kRenameSubclassId, 0);
    SetFocus(g_renameEdit);
    SendMessageW(g_renameEdit, EM_SETSEL, 0, -1);
}

void CommitTabRename() {
    const HWND box = g_renameEdit;
    if (!box) {
        InvalidateWorkbench();
        return;
    }
    // An empty text keeps the old label.
    if (IsTabIndex(g_renameTab)) {
        const std::wstring text = GetWindowString(box);
        if (!text.empty()) g_tabs[static_cast<size_t>(g_renameTab)].label = text;
    }
    // Cleared first: destroying the focused box sends it a focus loss, whose
    // commit must then find no box.
    g_renameEdit = nullptr;
    g_renameTab = -1;
    DestroyWindow(box);
    InvalidateWorkbench();
}

LRESULT CALLBACK RenameEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            CommitTabRename();
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            // Escape after the box is gone does nothing.
            if (g_renameEdit) CancelTabRename();
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters that Enter and Escape produce are swallowed so the edit control does not
        // act on them.
        if (wParam == '\r' || wParam == 27) return 0;
        break;
    case WM_KILLFOCUS:
        // Losing the focus, for example to a click elsewhere, keeps the typed label.
        CommitTabRename();
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, RenameEditWndProc, kRenameSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}
