// The console window: its children, command dispatch, status line and closing.
#include "console/console_state.h"

#include <commctrl.h>

#include "account/account.h"
#include "common/theme.h"
#include "resources/resource.h"
#include "workbench/editor_host.h"

// Definitions of the shared console state; g_dpi starts at 96 and is replaced in OnCreate.
std::vector<ProjectEntry> g_projects;
std::wstring g_statusText = kInitialStatusText;
std::wstring g_websiteUrl = kPlaceholderWebsiteUrl;
int g_dpi = 96;
bool g_runInWorkbench = false;
HWND g_hoveredButton = nullptr;
bool g_registerChanged = false;

HWND g_commandBox, g_projectList, g_addButton, g_removeButton, g_setCmdButton, g_openFolderButton,
    g_workbenchToggle, g_launchButton, g_workbenchButton, g_accountButton, g_statuslineButton,
    g_websiteButton;
HFONT g_fontTitle, g_fontSubtitle, g_fontLabel, g_fontButton, g_fontMono;
HBRUSH g_listBrush, g_editBrush;

namespace {

// One child to create: where its handle is stored, its class, ID, styles, layout in
// device-independent units and initial text.
struct ChildControl {
    HWND* global;
    const wchar_t* className;
    int id;
    DWORD exStyle;
    DWORD style;
    RECT dipRect;  // x, y, width, height
    const wchar_t* text;
};

// Creation order is also the Tab order.
const ChildControl kChildControls[] = {
    {&g_commandBox, L"COMBOBOX", IDC_COMMAND_BOX, 0,
     WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS, {30, 112, 518, 240}, L""},
    {&g_projectList, L"LISTBOX", IDC_PROJECT_LIST, WS_EX_CLIENTEDGE,
     WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
         LBS_EXTENDEDSEL,
     {30, 174, 518, 132}, L""},
    {&g_addButton, L"BUTTON", IDC_ADD, 0, BS_OWNERDRAW, {30, 314, 118, 30}, L"\x2795  ADD\x2026"},
    {&g_removeButton, L"BUTTON", IDC_REMOVE, 0, BS_OWNERDRAW, {156, 314, 110, 30}, L"\x2796  REMOVE"},
    {&g_setCmdButton, L"BUTTON", IDC_SET_CMD, 0, BS_OWNERDRAW, {274, 314, 118, 30}, L"SET CMD"},
    {&g_openFolderButton, L"BUTTON", IDC_OPEN_FOLDER, 0, BS_OWNERDRAW, {400, 314, 148, 30},
     L"OPEN FOLDER"},
    {&g_workbenchToggle, L"BUTTON", IDC_RUN_IN_WORKBENCH, 0, BS_OWNERDRAW, {30, 356, 150, 48}, L""},
    {&g_launchButton, L"BUTTON", IDC_LAUNCH, 0, BS_OWNERDRAW, {188, 356, 360, 48}, L"\x26A1  LAUNCH"},
    {&g_workbenchButton, L"BUTTON", IDC_WORKBENCH_BUTTON, 0, BS_OWNERDRAW, {30, 414, 122, 32},
     L"WORKBENCH"},
    {&g_accountButton, L"BUTTON", IDC_SHOW_ACCOUNT, 0, BS_OWNERDRAW, {158, 414, 122, 32}, L"ACCOUNT"},
    {&g_statuslineButton, L"BUTTON", IDC_STATUSLINE, 0, BS_OWNERDRAW, {286, 414, 122, 32},
     L"STATUSLINE"},
    {&g_websiteButton, L"BUTTON", IDC_WEBSITE, 0, BS_OWNERDRAW, {414, 414, 122, 32},
     L"\xD83C\xDF10 WEBSITE"},
};

// Creates a ClearType TrueType font at the console's DPI, so g_dpi must be set first; the negative
// height asks for character height, e.g. 10 points at 96 DPI gives -13.
HFONT CreateConsoleFont(const wchar_t* face, int points, int weight) {
    return CreateFontW(FontHeightForPoints(points, g_dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

// The dipRect's right and bottom hold width and height, so they are scaled and passed as the size,
// not as edges. Every child is visible, a tab stop, and uses the console's instance.
HWND CreateChildControl(HWND console, const ChildControl& control) {
    const RECT& r = control.dipRect;
    return CreateWindowExW(control.exStyle, control.className, control.text,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | control.style, ConsoleDip(r.left),
                           ConsoleDip(r.top), ConsoleDip(r.right), ConsoleDip(r.bottom), console,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(console, GWLP_HINSTANCE)),
                           nullptr);
}

// Order matters: the DPI comes first because fonts and child positions scale with it, fonts
// precede the children that receive them, and the register is loaded and listed only after the
// list window exists.
LRESULT OnCreate(HWND console) {
    g_dpi = static_cast<int>(GetDpiForWindow(console));
    // A zero from GetDpiForWindow falls back to 96, where device-independent values equal pixels.
    if (g_dpi <= 0) g_dpi = 96;
    ApplyDarkCaption(console);

    g_fontTitle = CreateConsoleFont(L"Georgia", 22, 700);
    g_fontSubtitle = CreateConsoleFont(L"Consolas", 9, 400);
    g_fontLabel = CreateConsoleFont(L"Segoe UI", 10, 600);
    g_fontButton = CreateConsoleFont(L"Segoe UI", 11, 700);
    g_fontMono = CreateConsoleFont(L"Consolas", 9, 400);
    g_listBrush = CreateSolidBrush(THEME_PANEL);
    g_editBrush = CreateSolidBrush(THEME_PANEL);

    // The command box gets the monospace font and the agent commands, showing the first; the
    // project list gets the label font; every other child is a button, subclassed for hover
    // tracking under subclass ID 1.
    for (const ChildControl& control : kChildControls) {
        const HWND child = CreateChildControl(console, control);
        if (control.id == IDC_COMMAND_BOX) {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_fontMono), TRUE);
            for (const wchar_t* command : g_agentCommands) {
                SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(command));
            }
            SetWindowTextW(child, g_agentCommands[0]);
        } else if (control.id == IDC_PROJECT_LIST) {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_fontLabel), TRUE);
        } else {
            SetWindowSubclass(child, ButtonHoverWndProc, 1, 0);
        }
        *control.global = child;
    }

    LoadAccount();
    LoadProjectRegister();
    RefillProjectList();
    // With at least one project, the first row is marked so the command box shows its command.
    if (!g_projects.empty()) {
        // A selection made by message raises no LBN_SELCHANGE, so sync directly.
        SendMessageW(g_projectList, LB_SETSEL, TRUE, 0);
        SyncCommandFromSelection();
    }
    return 0;
}

// Shows the account window, then repaints the account button, whose caption names the user when
// signed in, and reports the outcome in the status line.
void OnAccountButton(HWND console) {
    ShowAccountWindow(GetModuleHandleW(nullptr), console);
    InvalidateRect(g_accountButton, nullptr, TRUE);
    if (IsSignedIn()) {
        SetStatusText(console, L"Signed in as " + GetAccountUsername());
    } else {
        SetStatusText(console, L"Signed out (app works offline).");
    }
}

// Dispatches by control ID; for the project list a double-click launches the marked rows and a
// selection change refreshes the command box.
void OnCommand(HWND console, int id, int code) {
    switch (id) {
    case IDC_PROJECT_LIST:
        if (code == LBN_DBLCLK) {
            LaunchMarkedProjects(console);
        } else if (code == LBN_SELCHANGE) {
            SyncCommandFromSelection();
        }
        break;
    case IDC_LAUNCH: LaunchMarkedProjects(console); break;
    case IDC_STATUSLINE: RunStatuslineInstaller(console); break;
    case IDC_OPEN_FOLDER: OpenMarkedFolder(console); break;
    case IDC_ADD: AddProject(console); break;
    case IDC_REMOVE: RemoveMarkedProjects(console); break;
    case IDC_WEBSITE: OpenWebsite(console); break;
    case IDC_SET_CMD: SetCommandOnMarked(console); break;
    case IDC_WORKBENCH_BUTTON: OpenWorkbenchForMarked(console); break;
    case IDC_RUN_IN_WORKBENCH:
        // The toggle flips the launch mode and repaints itself and the launch button, whose
        // caption depends on the mode.
        g_runInWorkbench = !g_runInWorkbench;
        InvalidateRect(g_workbenchToggle, nullptr, TRUE);
        InvalidateRect(g_launchButton, nullptr, TRUE);
        break;
    case IDC_SHOW_ACCOUNT: OnAccountButton(console); break;
    default: break;  // the command box, IDOK/IDCANCEL of dialog navigation, anything else
    }
}

// Deletes the fonts and brushes made in OnCreate, skipping null handles, and clears the globals
// and hover so nothing refers to deleted objects; then ends the message loop.
void OnDestroy() {
    HGDIOBJ objects[] = {g_fontTitle, g_fontSubtitle, g_fontLabel, g_fontButton,
                         g_fontMono,  g_listBrush,    g_editBrush};
    for (HGDIOBJ object : objects) {
        if (object) DeleteObject(object);
    }
    g_fontTitle = g_fontSubtitle = g_fontLabel = g_fontButton = g_fontMono = nullptr;
    g_listBrush = g_editBrush = nullptr;
    g_hoveredButton = nullptr;
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND console, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(console);
    case WM_COMMAND:
        OnCommand(console, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_PAINT: PaintConsole(console); return 0;
    // Returning 1 claims the erase, so the background is painted once, by the double-buffered
    // WM_PAINT, without flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DRAWITEM: DrawConsoleItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Each register row is 26 units high, 39 pixels at 144 DPI.
        if (measure->CtlType == ODT_LISTBOX) measure->itemHeight = static_cast<UINT>(ConsoleDip(26));
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        // The command box's edit part and the list get cream text on the panel colour; the
        // returned brush, owned here, paints their background.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, THEME_CREAM);
        SetBkColor(dc, THEME_PANEL);
        return reinterpret_cast<LRESULT>(message == WM_CTLCOLOREDIT ? g_editBrush : g_listBrush);
    }
    case WM_CLOSE:
        // Unsaved editor text in the owned Workbench would go with it. A close
        // made while the question waited may have ended the console already.
        if (!ConfirmDiscardEditorChanges(console) || !IsWindow(console)) return 0;
        // Saving comes before DestroyWindow, whose WM_DESTROY deletes the fonts and posts the
        // quit.
        SaveProjectRegisterIfChanged();
        DestroyWindow(console);
        return 0;
    case WM_QUERYENDSESSION:
        // Unsaved editor text in the owned Workbench holds a log-off here too:
        // Windows may ask this window first.
        return EditorAllowsSessionEnd(console) ? TRUE : FALSE;
    case WM_ENDSESSION:
        // A false wParam means the session end was cancelled, and the editor side is told so.
        if (!wParam) EditorSessionEndCancelled();
        return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(console, message, wParam, lParam);
    }
}

// Registers the class once per process; after a failure the flag stays false, so the next call
// tries again.
bool RegisterConsoleClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kConsoleClassName;
    registered = RegisterClassExW(&windowClass) != 0;
    return registered;
}

// Sizes the frame so the client area is 578 by 490 units at the system DPI, then centres it on the
// primary screen; at 144 DPI the client is 867 by 735 pixels before the frame is added.
HWND CreateConsoleWindow(HINSTANCE instance) {
    RegisterConsoleClass(instance);
    // The frame follows the system DPI; fonts and children follow the window's own.
    const int systemDpi = static_cast<int>(GetDpiForSystem());
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, DIP(kConsoleClientWidth, systemDpi), DIP(kConsoleClientHeight, systemDpi)};
    AdjustWindowRect(&frame, style, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExW(0, kConsoleClassName, kConsoleTitle, style, x, y, width, height, nullptr,
                           nullptr, instance, nullptr);
}

// Stores the text and invalidates, without erasing, a full-width band 34 units tall at the bottom;
// the next WM_PAINT redraws the strip.
void SetStatusText(HWND console, std::wstring text) {
    g_statusText = std::move(text);
    RECT band;
    GetClientRect(console, &band);
    band.left = 0;
    band.top = band.bottom - ConsoleDip(kStatusBandHeight);
    InvalidateRect(console, &band, FALSE);
}
