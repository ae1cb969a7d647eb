// The Workbench window: its one entry for the console, the creation of the
// window and its children, the message dispatcher, the header band, the 80 ms
// timer and the destroy handler.
#include "workbench/workbench.h"

#include <commctrl.h>
#include <windowsx.h>

#include <Scintilla.h>

#include "common/paint.h"
#include "common/theme.h"
#include "resources/resource.h"
#include "terminal/terminal_window.h"
#include "workbench/workbench_geometry.h"
#include "workbench/workbench_state.h"

namespace {

// The header height in unscaled pixels, taken from the metrics defaults so paint and layout agree;
// each use scales it with WbDip.
constexpr int kHeaderHeight = WorkbenchMetrics{}.header;
constexpr COLORREF kWorkbenchBackground = RGB(21, 16, 11);

bool RegisterWorkbenchClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes the second press of a double click arrive as WM_LBUTTONDBLCLK, which the
    // tab rename relies on.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WorkbenchWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The class brush paints the background behind the children.
    wc.hbrBackground = CreateSolidBrush(kWorkbenchBackground);
    wc.lpszClassName = kWorkbenchClassName;
    return RegisterClassExW(&wc) != 0;
}

HFONT CreateWorkbenchFont(int weight, const wchar_t* face) {
    // Both fonts are 10 points at the Workbench's DPI, so they must be made after g_workbenchDpi
    // is read.
    return CreateFontW(FontHeightForPoints(10, g_workbenchDpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

HWND CreateChild(DWORD exStyle, const wchar_t* className, int id, DWORD style, const wchar_t* text) {
    // Children start 10 by 10 at the origin, and LayoutWorkbench gives them their places.
    return CreateWindowExW(exStyle, className, text, style, 0, 0, 10, 10, g_workbenchWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_workbenchHinstance, nullptr);
}

void SetChildFont(HWND child, HFONT font) {
    if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void SetCueBanner(HWND edit, const wchar_t* cue) {
    if (edit) SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue));
}

void CreateWorkbenchChildren() {
    g_saveButton = CreateChild(0, L"BUTTON", IDC_WB_SAVE, WS_CHILD | WS_VISIBLE | WS_TABSTOP, L"Save (Ctrl+S)");
    SetChildFont(g_saveButton, g_workbenchUiFont);

    g_treeWnd = CreateChild(0, WC_TREEVIEWW, IDC_WB_TREE,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
                            L"");
    if (g_treeWnd) {
        SetChildFont(g_treeWnd, g_workbenchUiFont);
        SendMessageW(g_treeWnd, TVM_SETBKCOLOR, 0, THEME_PANEL);
        SendMessageW(g_treeWnd, TVM_SETTEXTCOLOR, 0, THEME_CREAM);
        SendMessageW(g_treeWnd, TVM_SETLINECOLOR, 0, THEME_BRONZE);
    }

    // Clipped by its siblings so that the find box shows over it.
    g_editorWnd = CreateChild(WS_EX_CLIENTEDGE, L"Scintilla", IDC_WB_EDITOR,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, L"");
    if (g_editorWnd) {
        ApplyBaseEditorStyle();
        SetWindowSubclass(g_editorWnd, EditorWndProc, kEditorSubclassId, 0);
    }

    g_chatInput = CreateChild(WS_EX_CLIENTEDGE, L"EDIT", IDC_WB_CHAT,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, L"");
    if (g_chatInput) {
        SetChildFont(g_chatInput, g_workbenchMonoFont);
        SetCueBanner(g_chatInput, L" Type a message to the agent and press Enter\x2026");
        SetWindowSubclass(g_chatInput, ChatInputWndProc, kChatSubclassId, 0);
    }

    // The find box is made without WS_VISIBLE, so it starts hidden.
    g_findEdit = CreateChild(WS_EX_CLIENTEDGE, L"EDIT", IDC_WB_FIND, WS_CHILD | ES_AUTOHSCROLL, L"");
    if (g_findEdit) {
        SetChildFont(g_findEdit, g_workbenchMonoFont);
        SetCueBanner(g_findEdit, L" Find (Enter=next, Esc=close)");
        SetWindowSubclass(g_findEdit, FindEditWndProc, kFindSubclassId, 0);
        // Made last, it would lie under the editor: keep it on top of its siblings.
        SetWindowPos(g_findEdit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

std::wstring MetricsPathForProfile() {
    std::wstring profile;
    // The first call returns the length needed, including the terminator. The second returns the
    // characters copied, without it, so a value not below needed means the variable changed in
    // between and the profile is dropped.
    const DWORD needed = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (needed > 0) {
        profile.resize(needed);
        const DWORD got = GetEnvironmentVariableW(L"USERPROFILE", profile.data(), needed);
        profile.resize(got < needed ? got : 0);
    }
    // With no profile the result starts with the backslash, which is a path from the root of the
    // current drive.
    return profile + L"\\.claude\\torvex\\metrics.tsv";
}

void CreateWorkbench(HINSTANCE instance, HWND owner, const std::wstring& folder, const std::wstring& command,
                     bool autorun) {
    // The tree view class must be registered before CreateWorkbenchChildren makes the tree.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // From the second creation on the class exists already; the result does not matter.
    Scintilla_RegisterClasses(instance);
    // The window class is registered once per process, and the flag stays set after the window
    // closes.
    if (!g_workbenchClassRegistered) {
        RegisterWorkbenchClass(instance);
        g_workbenchClassRegistered = true;
    }
    g_workbenchHinstance = instance;
    g_rootFolder = folder;
    g_openFilePath.clear();
    g_editorDirty = false;

    // The window's own DPI is not known before the window exists, so the first size is scaled by
    // the system DPI and the window is centred on the primary screen.
    const int systemDpi = static_cast<int>(GetDpiForSystem());
    const int width = DIP(1080, systemDpi);
    const int height = DIP(720, systemDpi);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    g_workbenchWnd = CreateWindowExW(0, kWorkbenchClassName, L"Torvex Workbench", WS_OVERLAPPEDWINDOW, x, y, width,
                                     height, owner, nullptr, instance, nullptr);
    if (!g_workbenchWnd) return;
    ApplyDarkCaption(g_workbenchWnd);
    // From here on WbDip uses the window's own DPI, which can differ from the system DPI.
    g_workbenchDpi = static_cast<int>(GetDpiForWindow(g_workbenchWnd));
    g_metricsPath = MetricsPathForProfile();

    g_workbenchUiFont = CreateWorkbenchFont(600, L"Segoe UI");
    g_workbenchMonoFont = CreateWorkbenchFont(FW_NORMAL, L"Consolas");
    g_panelBrush = CreateSolidBrush(THEME_PANEL);
    g_darkBrush = CreateSolidBrush(THEME_INK);

    // Children are made after the fonts, which they are given at creation.
    CreateWorkbenchChildren();

    // Splitter positions and the tab list are reset here because the globals outlive a closed
    // Workbench; the first AddAgentTab then becomes tab 0.
    g_treeWidth = WbDip(300);
    g_termPaneHeight = WbDip(280);
    g_tabs.clear();
    g_activeTab = -1;
    // Metrics are loaded before the first paint draws the usage panel.
    LoadUsageMetrics();
    AddAgentTab(g_rootFolder, command, autorun);

    // The stop flag is cleared before the watcher starts, so a value left from an earlier
    // Workbench does not stop it.
    g_watchStop = false;
    StartDirWatcher();
    SetTimer(g_workbenchWnd, WB_TIMER, kWorkbenchTimerMs, nullptr);

    // The first paint runs here, so the tab strip's hit rectangles exist before any click.
    ShowWindow(g_workbenchWnd, SW_SHOW);
    UpdateWindow(g_workbenchWnd);
    UpdateWorkbenchTitle();
    SetFocus(g_chatInput);
}

void PaintWorkbench(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const int W = client.right;
    const int H = client.bottom;

    FillSolid(dc, {0, 0, W, WbDip(kHeaderHeight)}, THEME_PANEL);
    SetBkMode(dc, TRANSPARENT);
    // The header text stops 130 pixels short of the right edge, clear of the save button that
    // layout places 120 pixels in.
    DrawTextIn(dc, EditorHeaderText(), g_workbenchUiFont, THEME_BRASS,
               {WbDip(10), 0, W - WbDip(130), WbDip(kHeaderHeight)},
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    const HBRUSH bronze = CreateSolidBrush(THEME_BRONZE);
    // Both splitter bands are 5 pixels wide, the default m.splitter, and lie inside the zones that
    // SplitterZoneAt reports.
    const RECT vertical = {g_treeWidth, WbDip(kHeaderHeight), g_treeWidth + WbDip(5), H};
    const RECT horizontal = {g_treeWidth + WbDip(5), H - g_termPaneHeight - WbDip(5), W, H - g_termPaneHeight};
    FillRect(dc, &vertical, bronze);
    FillRect(dc, &horizontal, bronze);
    DeleteObject(bronze);

    DrawTabStrip(dc, client);
    // The usage panel fills the bottom 120 pixels of the tree's column, below the tree itself.
    DrawUsagePanel(dc, {0, H - WbDip(120), g_treeWidth, H});
    EndPaint(window, &paint);
}

// The child that had the keyboard focus when the Workbench was last deactivated.
HWND g_focusBeforeDeactivation = nullptr;

// As a dialog box does: the focus goes back to where the user left it, not to
// the frame, which takes no keys of its own.
void OnWorkbenchActivate(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // Only a child of the Workbench is remembered; a focus in another window is not.
        g_focusBeforeDeactivation = focus && IsChild(window, focus) ? focus : nullptr;
        return;
    }
    if (HIWORD(wParam)) return;  // minimised: nothing takes keys
    HWND target = g_focusBeforeDeactivation;
    g_focusBeforeDeactivation = nullptr;
    // A child that went meanwhile (a rename box ends when it loses the focus).
    if (!target || !IsChild(window, target) || !IsWindowVisible(target)) target = ActiveTabTerminal();
    // With no such child and no terminal, the frame itself takes the focus.
    SetFocus(target ? target : window);
}

void OnWorkbenchTimer(HWND window) {
    ++g_animTick;
    if (!g_tabs.empty()) {
        bool someBusy = false;
        bool someFinished = false;
        for (size_t i = 0; i < g_tabs.size(); ++i) {
            WorkbenchTab& tab = g_tabs[i];
            const bool busy = IsTerminalBusy(tab.terminal);
            if (busy) {
                someBusy = true;
            } else if (tab.wasBusy && static_cast<int>(i) != g_activeTab) {
                tab.unread = true;
                someFinished = true;
            }
            tab.wasBusy = busy;
        }
        if (someFinished) {
            // The taskbar button flashes while the Workbench is not in the foreground, with a
            // count of 3.
            FLASHWINFO flash = {sizeof flash, window, FLASHW_TRAY | FLASHW_TIMERNOFG, 3, 0};
            FlashWindowEx(&flash);
        }
        // Only the tab strip is repainted, and only while a gear turns or a tab has just finished.
        if (someBusy || someFinished) {
            RECT client;
            GetClientRect(window, &client);
            const RECT strip = {g_treeWidth + WbDip(5), client.bottom - g_termPaneHeight, client.right,
                                client.bottom - g_termPaneHeight + WbDip(30)};
            InvalidateRect(window, &strip, FALSE);
        }
    }
    // Every 20 ticks of 80 ms, which is 1.6 seconds, the metrics file is read again and only the
    // usage panel is repainted.
    if (g_animTick % 20 == 0) {
        LoadUsageMetrics();
        RECT client;
        GetClientRect(window, &client);
        const RECT panel = {0, client.bottom - WbDip(120), g_treeWidth, client.bottom};
        InvalidateRect(window, &panel, FALSE);
    }
    TickChangeHighlights();
}

void OnWorkbenchDestroy(HWND window) {
    // The timer is stopped first, so no tick runs against the state being torn down here.
    KillTimer(window, WB_TIMER);
    StopDirWatcher();
    DeleteObject(g_workbenchUiFont);
    DeleteObject(g_workbenchMonoFont);
    DeleteObject(g_panelBrush);
    DeleteObject(g_darkBrush);
    // An open rename box dies with the window; its focus-loss commit must then
    // find no box rather than a tab list that is going away.
    g_renameEdit = nullptr;
    g_renameTab = -1;
    // Tabs are forgotten without destroying their terminals, which go down with the window as its
    // children.
    g_tabs.clear();
    g_activeTab = -1;
    g_dragMode = 0;
    g_changeHighlights.clear();
    // With the handle null, the next OpenWorkbench creates a new Workbench instead of raising this
    // one.
    g_workbenchWnd = nullptr;
    g_expandedFolders.clear();
    // The children go with the window; a later question or save must find none.
    ForgetEditorState();
    ForgetPendingTreeOpen();
    g_treeWnd = nullptr;
    g_saveButton = nullptr;
    g_chatInput = nullptr;
    g_focusBeforeDeactivation = nullptr;
}

}  // namespace


void OpenWorkbench(HINSTANCE instance, HWND owner, const std::wstring& folder, const std::wstring& command,
                   bool autorun) {
    // When a Workbench is already open, folder is used only with autorun; otherwise the window is
    // just brought forward.
    if (g_workbenchWnd) {
        SetForegroundWindow(g_workbenchWnd);
        if (autorun) AddAgentTab(folder, command, true);
        return;
    }
    CreateWorkbench(instance, owner, folder, command, autorun);
}

LRESULT CALLBACK WorkbenchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        OnWorkbenchDestroy(window);
        return 0;
    case WM_CLOSE:
        // While the question waited, the console's close may have taken the Workbench.
        if (ConfirmDiscardEditorChanges(window) && window == g_workbenchWnd) DestroyWindow(window);
        return 0;
    case WM_SIZE:
        LayoutWorkbench();
        // The header, bands, tab strip and panel all move or stretch with the size.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        PaintWorkbench(window);
        return 0;
    case WM_SETCURSOR:
        // Over a child's edge a press reaches the child and starts no drag; over
        // the sizing border the frame's own cursor shows.
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT && SetSplitterCursor())
            return TRUE;
        break;
    case WM_QUERYENDSESSION:
        return EditorAllowsSessionEnd(window) ? TRUE : FALSE;
    case WM_ENDSESSION:
        if (!wParam) EditorSessionEndCancelled();
        return 0;
    case WM_ACTIVATE:
        OnWorkbenchActivate(window, wParam);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Tree notifications return the tree handler's result; editor and other notifications
        // return 0.
        if (header->idFrom == IDC_WB_TREE) return HandleTreeNotify(header);
        if (header->idFrom == IDC_WB_EDITOR) HandleEditorNotify(header);
        return 0;
    }
    case WM_COMMAND:
        // Only the save button's command is handled; other commands are ignored.
        if (LOWORD(wParam) == IDC_WB_SAVE) SaveOpenFile();
        return 0;
    case WM_TIMER:
        OnWorkbenchTimer(window);
        return 0;
    // Edits get cream text on the ink brush, which the Workbench owns and deletes on destroy.
    case WM_CTLCOLOREDIT:
        SetTextColor(reinterpret_cast<HDC>(wParam), THEME_CREAM);
        SetBkColor(reinterpret_cast<HDC>(wParam), THEME_INK);
        return reinterpret_cast<LRESULT>(g_darkBrush);
    // Static-colour requests, which also come from read-only edits, get muted text on the panel
    // brush.
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam), THEME_MUTED);
        SetBkColor(reinterpret_cast<HDC>(wParam), THEME_PANEL);
        return reinterpret_cast<LRESULT>(g_panelBrush);
    case WM_MOUSEMOVE:
        // Every move is forwarded; OnSplitterDragMove does nothing when no drag is on.
        OnSplitterDragMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A press in a splitter zone starts a drag; any other press goes to the tab strip.
        if (!StartSplitterDrag(p.x, p.y)) OnTabStripPress(p);
        return 0;
    }
    case WM_LBUTTONUP:
        // A release ends a drag; with no drag on, nothing happens.
        EndSplitterDrag();
        return 0;
    case WM_CAPTURECHANGED:
        // A drag whose capture was taken away would otherwise follow every later move.
        g_dragMode = 0;
        return 0;
    case WM_LBUTTONDBLCLK:
        OnTabStripDoubleClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_WB_FS_CHANGE:
        HandleFsChange(wParam, lParam);
        return 0;
    case WM_WB_OPEN_FILE:
        // The posted request opens the file that the tree left pending; ForgetPendingTreeOpen
        // clears it on destroy.
        OpenPendingTreeFile();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
