// The account window: the sign-in layout while signed out, the stats layout
// while signed in, modal to the console through a nested message loop.
#include "account/account_window.h"

#include "account/account.h"
#include "account/account_text.h"
#include "common/theme.h"

// Set while the window exists and reset to null on WM_DESTROY; the modal loop runs until it is
// null.
HWND g_accountWindow = nullptr;
HWND g_emailEdit = nullptr;
HWND g_usernameEdit = nullptr;
HWND g_passwordEdit = nullptr;
HWND g_accountStatusLabel = nullptr;
HWND g_statsEdit = nullptr;

namespace {

// Lets repeated openings register the window class only once per process.
bool g_accountClassRegistered = false;
// The disabled owner, kept so WM_CLOSE can re-enable it before the window is destroyed.
HWND g_accountOwner = nullptr;

constexpr int kWindowWidth = 360;  // pixels, not scaled: the window uses the stock GUI font
constexpr int kWindowHeight = 290;

constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// One child control of a layout; CreateLayout creates them in table order, which is also the tab
// order.
struct AccountControl {
    HWND* global;  // where the handle is kept, or null
    const wchar_t* className;
    int id;
    const wchar_t* text;  // null: filled in when the layout is made
    int x, y, width, height;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
};

// In tab order.
const AccountControl kSignInLayout[] = {
    {nullptr, L"STATIC", 0, L"Email (for new accounts)", 16, 14, 320, 16, 0},
    {&g_emailEdit, L"EDIT", IDC_ACCOUNT_EMAIL, L"", 16, 32, 320, 24, kEditStyle},
    {nullptr, L"STATIC", 0, L"Username (or email to log in)", 16, 64, 320, 16, 0},
    {&g_usernameEdit, L"EDIT", IDC_ACCOUNT_USERNAME, L"", 16, 82, 320, 24, kEditStyle},
    {nullptr, L"STATIC", 0, L"Password", 16, 114, 320, 16, 0},
    {&g_passwordEdit, L"EDIT", IDC_ACCOUNT_PASSWORD, L"", 16, 132, 320, 24, kEditStyle | ES_PASSWORD},
    {nullptr, L"BUTTON", IDC_ACCOUNT_LOGIN, L"Log in", 16, 170, 100, 30, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {nullptr, L"BUTTON", IDC_ACCOUNT_REGISTER, L"Register", 124, 170, 100, 30, WS_TABSTOP},
    {nullptr, L"BUTTON", IDC_ACCOUNT_CLOSE, L"Close", 236, 170, 100, 30, WS_TABSTOP},
    {&g_accountStatusLabel, L"STATIC", 0, kOfflineHintText, 16, 214, 320, 36, 0},
};

// The two entries with null text are resolved by CreateLayout: the label becomes "Signed in as "
// plus the name, and the stats edit gets the /api/me answer.
const AccountControl kStatsLayout[] = {
    {nullptr, L"STATIC", 0, nullptr, 16, 12, 320, 18, 0},
    {&g_statsEdit, L"EDIT", IDC_ACCOUNT_STATS, nullptr, 16, 34, 320, 168,
     WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY},
    {nullptr, L"BUTTON", IDC_ACCOUNT_REFRESH, L"Refresh", 16, 212, 100, 30, WS_TABSTOP},
    {nullptr, L"BUTTON", IDC_ACCOUNT_LOGOUT, L"Log out", 124, 212, 100, 30, WS_TABSTOP},
    {nullptr, L"BUTTON", IDC_ACCOUNT_CLOSE, L"Close", 236, 212, 100, 30, WS_TABSTOP},
};

std::wstring EditText(HWND edit) {
    if (!edit) return {};
    // Room for the terminator GetWindowTextW writes, then the string is cut to the count it
    // copied; a null handle, as for the fields of the other layout, gives an empty text.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The password passes through these buffers only; leave no copy behind.
void Wipe(std::wstring& text) { SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t)); }
void Wipe(std::string& bytes) { SecureZeroMemory(bytes.data(), bytes.size()); }

template <size_t N>
void CreateLayout(HINSTANCE instance, const AccountControl (&layout)[N]) {
    for (const AccountControl& control : layout) {
        std::wstring text;
        if (control.text) {
            text = control.text;
        } else if (control.id == IDC_ACCOUNT_STATS) {
            text = BuildStatsText();  // the window shows once "/api/me" has answered
        } else {
            text = kSignedInAsText + g_accountUsername;
        }
        // Each child takes its id as its HMENU, which is what WM_COMMAND reports to
        // AccountWndProc; g_accountWindow must already be set, as it is the parent.
        const HWND child = CreateWindowExW(0, control.className, text.c_str(), WS_CHILD | WS_VISIBLE | control.style,
                                           control.x, control.y, control.width, control.height, g_accountWindow,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance,
                                           nullptr);
        // The handle is stored even when creation fails, so the global is null for a control that
        // does not exist.
        if (control.global) *control.global = child;
        if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    }
}

void ClearControlHandles() {
    g_emailEdit = g_usernameEdit = g_passwordEdit = g_accountStatusLabel = g_statsEdit = nullptr;
}

// Before the window goes, so the platform activates the owner rather than
// another program's window.
void ReleaseOwner() {
    // IsWindow guards against an owner destroyed while the window was open.
    if (g_accountOwner && IsWindow(g_accountOwner)) EnableWindow(g_accountOwner, TRUE);
}

void RunModalLoop() {
    MSG message;
    // WM_DESTROY nulls g_accountWindow, which ends the loop; IsDialogMessageW supplies Tab
    // navigation, Enter as IDOK (Log in) and Escape as IDCANCEL.
    while (g_accountWindow) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: close the window and hand the quit on
            // to the outer loop, which must see it too.
            if (g_accountWindow) SendMessageW(g_accountWindow, WM_CLOSE, 0, 0);
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // On a GetMessageW error the loop ends and the window is destroyed below.
        if (got < 0) break;
        if (!IsDialogMessageW(g_accountWindow, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (g_accountWindow) DestroyWindow(g_accountWindow);
}

}  // namespace

void SetAccountStatus(const std::wstring& text) {
    if (!g_accountStatusLabel) return;
    SetWindowTextW(g_accountStatusLabel, text.c_str());
    // Requests block this thread: paint the text before one starts.
    UpdateWindow(g_accountStatusLabel);
}

void SubmitCredentials(bool isRegister) {
    // Checks run in order: the form, then the service address, and only then is anything escaped
    // or sent; the password buffer is wiped on each path before the function returns.
    const std::wstring email = EditText(g_emailEdit);
    const std::wstring username = EditText(g_usernameEdit);
    std::wstring password = EditText(g_passwordEdit);
    if (const wchar_t* problem = CredentialsProblem(isRegister, email, username, password)) {
        Wipe(password);
        SetAccountStatus(problem);
        return;
    }
    const std::wstring url = GetApiBase() + (isRegister ? L"/api/register" : L"/api/login");
    if (UrlNeedsHttps(url)) {
        Wipe(password);
        SetAccountStatus(kServiceNeedsHttpsText);
        return;
    }
    std::string escapedPassword = JsonEscape(password);
    Wipe(password);
    std::string body =
        isRegister ? RegisterBody(JsonEscape(email), JsonEscape(username), escapedPassword)
                   : LoginBody(JsonEscape(std::wstring(LoginValue(email, username))), escapedPassword);
    // The escaped password is needed only to build the body, which is itself wiped once the
    // request has returned.
    Wipe(escapedPassword);
    SetAccountStatus(kConnectingText);

    DWORD status = 0;
    std::string response;
    // No token is sent: logging in and registering are unauthenticated requests.
    const bool answered = HttpPost(url, body, std::wstring(), status, response);
    Wipe(body);
    if (!answered) {
        SetAccountStatus(kSignInNetworkErrorText);
        return;
    }
    const std::string token = JsonGetString(response, "token");
    // A 2xx answer without a token counts as failed and falls through to the error text.
    if (status >= 200 && status <= 299 && !token.empty()) {
        std::wstring name = Utf8ToWide(JsonGetString(response, "username"));
        // The service's name wins; otherwise the user name field, which is empty when the login
        // was by e-mail, so the stored name can then be empty.
        if (name.empty()) name = username;
        // A token that cannot be kept is a failed sign-in, shown below.
        if (SaveAccount(Utf8ToWide(token), name)) {
            // Posted rather than destroyed here, so the close goes through WM_CLOSE and re-enables
            // the owner first.
            PostMessageW(g_accountWindow, WM_CLOSE, 0, 0);
            return;
        }
    }
    const std::string error = JsonGetString(response, "error");
    // The service's "error" text when present, else the generic kSignInFailedText.
    SetAccountStatus(error.empty() ? std::wstring(kSignInFailedText) : Utf8ToWide(error));
}

std::wstring BuildStatsText() {
    DWORD status = 0;
    std::string body;
    const std::wstring url = GetApiBase() + L"/api/me";
    // Each failure returns a text of its own, so the stats edit always receives something: the
    // address check, then the network, then the HTTP status, then the figures.
    if (UrlNeedsHttps(url)) return kServiceNeedsHttpsText;
    if (!HttpGet(url, g_authToken, status, body)) return kStatsNetworkErrorText;
    if (status < 200 || status > 299) return StatsHttpErrorText(status);
    const StatsFigures figures = {JsonGetNumber(body, "points"), JsonGetNumber(body, "ai_tokens"),
                                  JsonGetNumber(body, "ai_cost"), JsonGetNumber(body, "sessions")};
    return FormatStatsText(figures, body);
}

LRESULT CALLBACK AccountWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ACCOUNT_LOGIN: SubmitCredentials(false); break;
        case IDC_ACCOUNT_REGISTER: SubmitCredentials(true); break;
        case IDC_ACCOUNT_CLOSE:
        case IDCANCEL:  // Escape
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        case IDC_ACCOUNT_REFRESH:
            // The request blocks this thread, so the window does not repaint until /api/me
            // answers.
            if (g_statsEdit) SetWindowTextW(g_statsEdit, BuildStatsText().c_str());
            break;
        case IDC_ACCOUNT_LOGOUT:
            // Signing out closes the window; the next opening shows the sign-in layout.
            SignOut();
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        ReleaseOwner();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // Checked so that destroying any other window of this class leaves the tracked handles
        // alone.
        if (window == g_accountWindow) {
            g_accountWindow = nullptr;
            ClearControlHandles();
        }
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void ShowAccountWindow(HINSTANCE instance, HWND owner) {
    // The console is disabled while the window is open; never a second one.
    if (g_accountWindow) return;
    if (!g_accountClassRegistered) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = AccountWndProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        windowClass.lpszClassName = kAccountClassName;
        RegisterClassExW(&windowClass);
        g_accountClassRegistered = true;
    }
    // The layout is fixed when the window opens: a successful sign-in closes the window instead of
    // switching layouts.
    const bool signedIn = !g_authToken.empty();
    // Centred on the primary screen: on a screen 1920 pixels wide the left edge is (1920 - 360) /
    // 2 = 780.
    g_accountWindow = CreateWindowExW(WS_EX_DLGMODALFRAME, kAccountClassName, signedIn ? kStatsTitle : kSignInTitle,
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2,
                                      (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2, kWindowWidth,
                                      kWindowHeight, owner, nullptr, instance, nullptr);
    if (!g_accountWindow) return;
    g_accountOwner = owner;
    ApplyDarkCaption(g_accountWindow);
    // Clears handles left from an earlier opening, so the fields of the layout not shown stay
    // null.
    ClearControlHandles();
    if (signedIn) {
        CreateLayout(instance, kStatsLayout);
    } else {
        CreateLayout(instance, kSignInLayout);
    }
    // The owner is disabled only once the window exists, so a failed creation above leaves the
    // console usable.
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(g_accountWindow, SW_SHOW);
    UpdateWindow(g_accountWindow);

    RunModalLoop();

    // Reached after every exit from RunModalLoop, including the quit path; the owner may have been
    // destroyed meanwhile, hence IsWindow.
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    g_accountOwner = nullptr;
}
