// The account window against a local stand-in for the web service: layouts,
// sign-in requests and their answers, stats, sign-out and the keyboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "account/account_text.h"
#include "account_test_support.h"
#include "host_window.h"

using namespace account_test;

namespace {

// A plain top-level window standing in for the console as the owner.
HWND CreateOwner() {
    // WS_VISIBLE makes this a shown top-level window, which the modal account window disables
    // while open and enables again on close.
    return CreateTestHostWindow(L"AccountTestOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100);
}

std::string StoredToken() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    DWORD type = 0, size = 0;
    const bool found = RegQueryValueExW(key, L"Token", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found ? (type == REG_BINARY && size > 0 ? "protected" : "other") : "<none>";
}

// Each test starts with the settings key deleted, a freshly started HttpDouble and ApiBase
// pointing at it, so every sign-in and stats request lands on server_. The owner window is shared
// across the suite.
class AccountWindow : public testing::Test {
protected:
    // One owner for all: every window destroyed costs Wine a wait without a
    // window manager.
    static void SetUpTestSuite() { owner_ = CreateOwner(); }
    static void TearDownTestSuite() { DestroyWindow(owner_); }
    void SetUp() override {
        // ResetAccount deletes the whole settings key, so ApiBase is written after it. A failed
        // Start aborts the test before any window opens.
        ResetAccount();
        ASSERT_TRUE(server_.Start());
        WriteApiBase(server_.Url(L""));
    }
    // Signs out and deletes the key again, so a token saved by one test never reaches the next.
    void TearDown() override { ResetAccount(); }
    void Show(const std::function<void(HWND)>& drive) { WithAccountWindow(owner_, drive); }

    // From the driver: fills the sign-in fields and presses a button. A failure
    // shows its text before the command returns; a success leaves
    // "Connecting…" in place and closes the window through its queue.
    static std::wstring FillAndPress(HWND window, int button, const std::wstring& email,
                                     const std::wstring& username, const std::wstring& password) {
        // WM_SETTEXT replaces each field completely, so a window reused for several cases carries
        // nothing over.
        Type(window, IDC_ACCOUNT_EMAIL, email);
        Type(window, IDC_ACCOUNT_USERNAME, username);
        Type(window, IDC_ACCOUNT_PASSWORD, password);
        // Press uses SendMessageW, which returns only once the window procedure has handled the
        // command, so the status read next is this press's outcome.
        Press(window, button);
        const std::wstring status = StatusText();
        // (An empty text: the label is already going with its window.)
        if ((status == kConnectingText || status.empty()) && WaitForWindowGone(window)) return L"<closed>";
        EXPECT_EQ(WindowText(GetDlgItem(window, IDC_ACCOUNT_USERNAME)), username);  // fields stay as typed
        EXPECT_EQ(WindowText(GetDlgItem(window, IDC_ACCOUNT_PASSWORD)), password);
        return status;
    }
    // A sign-in in a window of its own; "<closed>" when it succeeded.
    std::wstring Submit(int button, const std::wstring& email, const std::wstring& username,
                        const std::wstring& password) {
        std::wstring status;
        Show([&](HWND window) {
            status = FillAndPress(window, button, email, username, password);
            // When the sign-in did not close the window, pressing Close keeps WithAccountWindow
            // from waiting 10 s and reporting a window left open.
            if (status != L"<closed>") Press(window, IDC_ACCOUNT_CLOSE);
        });
        return status;
    }

    HttpDouble server_;
    static HWND owner_;
};

HWND AccountWindow::owner_ = nullptr;

TEST_F(AccountWindow, SignInLayout) {
    Show([&](HWND window) {
        EXPECT_EQ(WindowText(window), L"Torvex \x2014 Sign in / Register");
        RECT outer = {};
        GetWindowRect(window, &outer);
        // GetWindowRect measures the outer frame, so 360×290 includes the caption and borders.
        EXPECT_EQ(outer.right - outer.left, 360);
        EXPECT_EQ(outer.bottom - outer.top, 290);
        EXPECT_EQ(GetWindow(window, GW_OWNER), owner_);
        // The owner is disabled while the modal window is up; after closing, the test checks it is
        // enabled again.
        EXPECT_FALSE(IsWindowEnabled(owner_));
        const struct {
            int id;
            const wchar_t* className;
            const wchar_t* text;
            DWORD style;  // bits that must be set
        } controls[] = {
            {IDC_ACCOUNT_EMAIL, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL},
            {IDC_ACCOUNT_USERNAME, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL},
            {IDC_ACCOUNT_PASSWORD, L"Edit", L"", WS_TABSTOP | ES_PASSWORD},
            {IDC_ACCOUNT_LOGIN, L"Button", L"Log in", WS_TABSTOP | BS_DEFPUSHBUTTON},
            {IDC_ACCOUNT_REGISTER, L"Button", L"Register", WS_TABSTOP},
            {IDC_ACCOUNT_CLOSE, L"Button", L"Close", WS_TABSTOP},
        };
        for (const auto& c : controls) {
            const HWND control = GetDlgItem(window, c.id);
            ASSERT_NE(control, nullptr) << c.id;
            wchar_t className[32] = {};
            GetClassNameW(control, className, 32);
            EXPECT_STREQ(className, c.className) << c.id;
            EXPECT_EQ(WindowText(control), c.text) << c.id;
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & c.style, c.style) << c.id;
            EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)),
                      GetStockObject(DEFAULT_GUI_FONT));
        }
        EXPECT_EQ(GetDlgItem(window, IDCANCEL), nullptr);  // Escape's id belongs to no button
        EXPECT_EQ(GetDlgItem(window, IDC_ACCOUNT_STATS), nullptr);
        EXPECT_EQ(StatusText(), L"Works offline \x2014 login is optional.");
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_EQ(g_accountWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    // Opening while signed out sends nothing. In LogOutSignsOutAndCloses, by contrast, a signed-in
    // window fetches stats on opening.
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(AccountWindow, LoginSendsTheEscapedFieldsAndSignsIn) {
    server_.Queue(Reply(200, R"({"token":"tok-1","username":"Bob B"})"));
    // The password holds a quote and a backslash to exercise the JSON escaping in the request
    // body.
    EXPECT_EQ(Submit(IDC_ACCOUNT_LOGIN, L"bob@example.com", L"bob", L"p\"w\\1"), L"<closed>");
    const std::vector<HttpDoubleRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/login");
    EXPECT_EQ(requests[0].body, R"({"login":"bob","password":"p\"w\\1"})");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ(g_authToken, L"tok-1");
    // The answer's "Bob B" replaces the typed "bob".
    EXPECT_EQ(GetAccountUsername(), L"Bob B");
    EXPECT_EQ(StoredToken(), "protected");
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(AccountWindow, LoginWithTheEmailAloneAndNoNameInTheAnswer) {
    server_.Queue(Reply(200, R"({"token":"tok-2"})"));
    // With the username empty, the email becomes the login value, and its U+00F6 goes out as the
    // UTF-8 bytes C3 B6.
    EXPECT_EQ(Submit(IDC_ACCOUNT_LOGIN, L"b\xF6" L"b@example.com", L"", L"x"), L"<closed>");
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.Requests()[0].body, "{\"login\":\"b\xC3\xB6" "b@example.com\",\"password\":\"x\"}");
    EXPECT_TRUE(IsSignedIn());
    // Neither the answer nor the empty username field names anyone, so the stored name is empty.
    EXPECT_EQ(GetAccountUsername(), L"");
}

TEST_F(AccountWindow, RegisterSendsAllThreeFieldsAndSignsIn) {
    server_.Queue(Reply(201, R"({"token":"tok-3"})"));
    EXPECT_EQ(Submit(IDC_ACCOUNT_REGISTER, L"new@example.com", L"newbie", L"12345678"), L"<closed>");
    const std::vector<HttpDoubleRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/register");
    EXPECT_EQ(requests[0].body, R"({"email":"new@example.com","username":"newbie","password":"12345678"})");
    EXPECT_EQ(g_authToken, L"tok-3");
    EXPECT_EQ(GetAccountUsername(), L"newbie");  // the field, as the answer names nobody
}

TEST_F(AccountWindow, IncompleteFieldsSendNothing) {
    // All cases run in one window, since a refused sign-in leaves it open. Register needs email,
    // username and a password of at least 8 characters; the first case has 7. Log-in needs a
    // password plus an email or a username.
    const struct {
        int button;
        const wchar_t* email;
        const wchar_t* username;
        const wchar_t* password;
        const wchar_t* status;
    } cases[] = {
        {IDC_ACCOUNT_REGISTER, L"a@b.c", L"bob", L"1234567", L"email, username & 8+ char password needed"},
        {IDC_ACCOUNT_REGISTER, L"", L"bob", L"12345678", L"email, username & 8+ char password needed"},
        {IDC_ACCOUNT_REGISTER, L"a@b.c", L"", L"12345678", L"email, username & 8+ char password needed"},
        {IDC_ACCOUNT_LOGIN, L"", L"", L"secret", L"login & password needed"},
        {IDC_ACCOUNT_LOGIN, L"a@b.c", L"bob", L"", L"login & password needed"},
    };
    Show([&](HWND window) {
        for (const auto& c : cases) {
            EXPECT_EQ(FillAndPress(window, c.button, c.email, c.username, c.password), c.status)
                << c.email << "/" << c.username;
        }
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    // Every case is refused before a request is made, so the server saw none.
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_FALSE(IsSignedIn());
}

TEST_F(AccountWindow, FailedAnswersLeaveTheWindowOpenAndSignedOut) {
    // The shown text is the answer's "error" when present, else "Failed". The 403 case shows that
    // a token alone does not sign in when the status refuses.
    const struct {
        unsigned status;
        const char* body;
        const wchar_t* shown;
    } cases[] = {
        {401, R"({"error":"Wrong password"})", L"Wrong password"},
        {500, "{}", L"Failed"},
        {200, R"({"username":"bob"})", L"Failed"},                       // no token
        {403, R"({"token":"t","error":"Suspended"})", L"Suspended"},  // a token, but refused
        {200, "not json", L"Failed"},
    };
    Show([&](HWND window) {
        for (const auto& c : cases) {
            // One reply is queued per case because each press sends exactly one request, as the
            // final count confirms.
            server_.Queue(Reply(c.status, c.body));
            EXPECT_EQ(FillAndPress(window, IDC_ACCOUNT_LOGIN, L"", L"bob", L"pw"), c.shown) << c.status << " " << c.body;
        }
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(server_.RequestCount(), std::size(cases));
    EXPECT_EQ(StoredToken(), "<none>");
}

TEST_F(AccountWindow, NoServiceIsANetworkError) {
    server_.Stop();  // its port is closed now
    Show([&](HWND window) {
        // Both commands show the same text when the port refuses the connection.
        EXPECT_EQ(FillAndPress(window, IDC_ACCOUNT_LOGIN, L"", L"bob", L"pw"), L"Network error (offline?)");
        EXPECT_EQ(FillAndPress(window, IDC_ACCOUNT_REGISTER, L"a@b.c", L"bob", L"12345678"),
                  L"Network error (offline?)");
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_FALSE(IsSignedIn());
}

// A service address that the requests refuse is named as the cause, in the
// sign-in status and in the stats, rather than the network.
TEST_F(AccountWindow, AnAddressWithoutHttpsIsNamed) {
    const std::wstring needsHttps = L"The service address (ApiBase) must use https.";
    // The http scheme is refused before any connection, so this address is never contacted and the
    // request count stays zero.
    WriteApiBase(L"http://192.0.2.1:" + std::to_wstring(server_.Port()));
    Show([&](HWND window) {
        EXPECT_EQ(FillAndPress(window, IDC_ACCOUNT_LOGIN, L"", L"bob", L"pw"), needsHttps);
        EXPECT_EQ(FillAndPress(window, IDC_ACCOUNT_REGISTER, L"a@b.c", L"bob", L"12345678"), needsHttps);
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_FALSE(IsSignedIn());

    // Saving a token directly opens the signed-in layout, whose stats fetch meets the same refused
    // address.
    ASSERT_TRUE(SaveAccount(L"tok-9", L"bob"));
    Show([&](HWND window) {
        const HWND stats = GetDlgItem(window, IDC_ACCOUNT_STATS);
        EXPECT_EQ(WindowText(stats), needsHttps);
        // Clearing the text first shows that Refresh writes the message again rather than leaving
        // the old one standing.
        SetWindowTextW(stats, L"");
        Press(window, IDC_ACCOUNT_REFRESH);
        EXPECT_EQ(WindowText(stats), needsHttps);
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// Escape closes; it used to arrive as the Register command.
TEST_F(AccountWindow, EscapeClosesWithoutRegistering) {
    // This reply would be consumed by a wrongly sent Register; the count below stays zero only if
    // nothing was sent.
    server_.Queue(Reply(200, R"({"token":"tok-4"})"));
    Show([&](HWND window) {
        Type(window, IDC_ACCOUNT_EMAIL, L"a@b.c");
        Type(window, IDC_ACCOUNT_USERNAME, L"bob");
        Type(window, IDC_ACCOUNT_PASSWORD, L"12345678");
        // Posted to the password edit through the queue, where the nested loop's dialog handling
        // sees Escape.
        PressKey(GetDlgItem(window, IDC_ACCOUNT_PASSWORD), VK_ESCAPE);
    });
    EXPECT_EQ(g_accountWindow, nullptr);
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_FALSE(IsSignedIn());
}

TEST_F(AccountWindow, EnterInAFieldLogsIn) {
    server_.Queue(Reply(200, R"({"token":"tok-5","username":"bob"})"));
    Show([&](HWND window) {
        Type(window, IDC_ACCOUNT_USERNAME, L"bob");
        Type(window, IDC_ACCOUNT_PASSWORD, L"pw");
        // Enter in a field reaches the default Log in button, which sends one /api/login request
        // and closes the window on success.
        PressKey(GetDlgItem(window, IDC_ACCOUNT_PASSWORD), VK_RETURN);
    });
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.Requests()[0].target, "/api/login");
    EXPECT_TRUE(IsSignedIn());
}

// Tab walks the three fields, then the buttons.
TEST_F(AccountWindow, TabReachesTheFields) {
    Show([&](HWND window) {
        // Focus belongs to the window's thread, not the driver's, so it is read through
        // GetGUIThreadInfo for that thread.
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        const int order[] = {IDC_ACCOUNT_EMAIL, IDC_ACCOUNT_USERNAME, IDC_ACCOUNT_PASSWORD, IDC_ACCOUNT_LOGIN,
                             IDC_ACCOUNT_REGISTER, IDC_ACCOUNT_CLOSE, IDC_ACCOUNT_EMAIL};
        // The first Tab goes to the window itself; each later one goes to the control that last
        // took focus.
        HWND target = window;
        for (int id : order) {
            PressKey(target, VK_TAB);
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            // Posted keys are handled asynchronously, so focus is polled for up to 3 s.
            const ULONGLONG deadline = GetTickCount64() + 3000;
            do {
                Sleep(20);
                GetGUIThreadInfo(thread, &info);
            } while (info.hwndFocus != GetDlgItem(window, id) && GetTickCount64() < deadline);
            EXPECT_EQ(GetDlgCtrlID(info.hwndFocus), id);
            // Falls back to the window when nothing has focus, so the next Tab still has a target.
            target = info.hwndFocus ? info.hwndFocus : window;
        }
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(AccountWindow, StatsLayoutShowsTheFiguresAndAchievements) {
    ASSERT_TRUE(SaveAccount(L"tok-6", L"bob"));
    // points, ai_tokens, ai_cost and sessions feed the four figure lines. The achievement ids map
    // to titles in list order.
    server_.Queue(Reply(200, R"({"points":1500.7,"ai_tokens":12000000,"ai_cost":3.456,"sessions":51,)"
                        R"("achievements":["first_run","tokens_10m","points_1k","sessions_50"]})"));
    Show([&](HWND window) {
        EXPECT_EQ(WindowText(window), L"Torvex Account");
        EXPECT_EQ(g_emailEdit, nullptr);
        EXPECT_EQ(g_accountStatusLabel, nullptr);
        // The first child is the greeting label, named from the username saved above.
        EXPECT_EQ(WindowText(GetWindow(window, GW_CHILD)), L"Signed in as bob");
        const HWND stats = GetDlgItem(window, IDC_ACCOUNT_STATS);
        ASSERT_NE(stats, nullptr);
        // 1500.7 points show as 1500 (cut, not rounded) and 3.456 as $3.46 (rounded to cents);
        // whole numbers appear as given.
        EXPECT_EQ(WindowText(stats),
                  L"Points:    1500\r\nTokens:    12000000\r\nSpent:     $3.46\r\nSessions:  51\r\n\r\n"
                  L"Achievements:\r\n   - First Ignition\r\n   - Ten Million\r\n   - Apprentice\r\n   - Regular\r\n");
        const DWORD style = static_cast<DWORD>(GetWindowLongW(stats, GWL_STYLE));
        EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_VSCROLL), DWORD(ES_MULTILINE | ES_READONLY | WS_VSCROLL));
        for (int id : {IDC_ACCOUNT_REFRESH, IDC_ACCOUNT_LOGOUT, IDC_ACCOUNT_CLOSE}) {
            EXPECT_NE(GetDlgItem(window, id), nullptr) << id;
        }

        // Refresh asks again; a refused token shows the status and stays signed in.
        server_.Queue(Reply(401, R"({"error":"expired"})"));
        Press(window, IDC_ACCOUNT_REFRESH);
        // The HTTP code appears in the text. The token is kept, as the final IsSignedIn shows.
        EXPECT_EQ(WindowText(stats), L"Could not load stats (HTTP 401).");
        server_.Queue(Reply(200, R"({"points":-2.9,"ai_cost":1e300})"));
        Press(window, IDC_ACCOUNT_REFRESH);
        const std::wstring huge = WindowText(stats);
        // -2.9 shows as -2, so points are cut toward zero, and missing tokens and sessions read 0.
        // ai_cost 1e300 prints a very long figure, so only its first digit and its ".00" ending
        // are checked.
        EXPECT_EQ(huge.find(L"Points:    -2\r\nTokens:    0\r\nSpent:     $1"), 0u) << huge;
        // An empty achievements list is replaced by the "(none yet …)" line.
        EXPECT_NE(huge.find(L".00\r\nSessions:  0\r\n\r\nAchievements:\r\n   (none yet - launch agents to earn points)\r\n"),
                  std::wstring::npos);
        // Enter arrives as the log-in command here: nothing to send.
        PressKey(stats, VK_RETURN);
        // Gives the posted Enter time to be handled before Close, so any request it sent would be
        // counted.
        Sleep(200);
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    const std::vector<HttpDoubleRequest> requests = server_.Requests();
    // Three stats fetches: one on opening and one per Refresh. The Enter added none.
    ASSERT_EQ(requests.size(), 3u);
    for (const HttpDoubleRequest& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/api/me");
        EXPECT_EQ(request.Header("Authorization"), "Bearer tok-6");
    }
    EXPECT_TRUE(IsSignedIn());
}

TEST_F(AccountWindow, StatsWithoutTheService) {
    ASSERT_TRUE(SaveAccount(L"tok-7", L"bob"));
    server_.Stop();
    Show([&](HWND window) {
        // The stats use their own offline text, unlike the sign-in's "Network error (offline?)".
        EXPECT_EQ(WindowText(GetDlgItem(window, IDC_ACCOUNT_STATS)), L"Network error \x2014 are you offline?");
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_TRUE(IsSignedIn());
}

TEST_F(AccountWindow, LogOutSignsOutAndCloses) {
    ASSERT_TRUE(SaveAccount(L"tok-8", L"bob"));
    ASSERT_EQ(StoredToken(), "protected");
    // Log out closes the window itself, so the driver presses nothing else.
    Show([&](HWND window) { Press(window, IDC_ACCOUNT_LOGOUT); });
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(GetAccountUsername(), L"");
    EXPECT_EQ(StoredToken(), "<none>");
    EXPECT_EQ(server_.RequestCount(), 1u);  // the stats on opening
}

// The nested loop keeps every other window of the thread running.
TEST_F(AccountWindow, OtherWindowsKeepWorkingWhileOpen) {
    // handled is static because the window procedure is a captureless lambda converted to a
    // function pointer. It is reset because the static outlives each run.
    static int handled = 0;
    handled = 0;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP + 11) ++handled;
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"AccountTestBusy";
    RegisterClassW(&windowClass);
    // The window belongs to the test thread, which sits in the account window's nested loop during
    // Show. Its posted messages are handled only if that loop dispatches them.
    const HWND busy = CreateWindowExW(0, L"AccountTestBusy", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    Show([&](HWND window) {
        for (int i = 0; i < 5; ++i) PostMessageW(busy, WM_APP + 11, 0, 0);
        const ULONGLONG deadline = GetTickCount64() + 5000;
        while (handled < 5 && GetTickCount64() < deadline) Sleep(10);
        EXPECT_EQ(handled, 5);
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    DestroyWindow(busy);
}

// The program's quit message ends the nested loop and still reaches the outer one.
TEST_F(AccountWindow, QuitMessageIsPassedOn) {
    const DWORD thread = GetCurrentThreadId();
    // WM_QUIT goes to the test thread, the one running the nested loop, with 42 as its exit code.
    Show([&](HWND) { PostThreadMessageW(thread, WM_QUIT, 42, 0); });
    EXPECT_EQ(g_accountWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    MSG message = {};
    // After the nested loop ends, a WM_QUIT with the same code is still waiting in the thread's
    // queue for the outer loop.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 42u);
}

}  // namespace
