// Shows the account window's two layouts against a local stand-in service, for
// scripts/account-screenshot.sh: the sign-in layout with its fields filled in,
// then the stats layout, each for the given number of milliseconds.
//   account_demo [SHOW_MS]
#include <windows.h>

#include <cwchar>

#include "account/account.h"
#include "account/account_window.h"
#include "common/settings_key.h"
#include "tests/doubles/http_double.h"

namespace {

// Fired once by a thread timer 200 ms after the first window is asked for; it kills its own timer
// so the fields are filled a single time.
void CALLBACK FillSignInFields(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    SetWindowTextW(g_emailEdit, L"bob@example.com");
    SetWindowTextW(g_usernameEdit, L"bob");
    SetWindowTextW(g_passwordEdit, L"password");
}

// Kills its own timer before closing, so one timer closes exactly one account window; the null
// check skips the post when no window is open.
void CALLBACK CloseAccountWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_accountWindow) PostMessageW(g_accountWindow, WM_CLOSE, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // wcstoul turns a non-numeric argument into 0.
    const UINT showMs = argc > 1 ? static_cast<UINT>(wcstoul(argv[1], nullptr, 10)) : 4000;
    HttpDouble service;
    if (!service.Start()) return 1;
    HttpDoubleReply stats;
    stats.body = R"({"username":"bob","points":1520,"ai_tokens":12400000,"ai_cost":37.5,)"
                 R"("sessions":64,"achievements":["first_run","tokens_1m","tokens_10m",)"
                 R"("points_1k","sessions_50"]})";
    service.SetDefaultReply(stats);
    const std::wstring base = service.Url(L"");
    // Points the account code at the local service; the size counts the terminating null, as
    // REG_SZ needs.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"ApiBase", REG_SZ, base.c_str(),
                    static_cast<DWORD>((base.size() + 1) * sizeof(wchar_t)));
    // With no saved account, the first window opens on the sign-in layout.
    SignOut();

    SetTimer(nullptr, 0, 200, FillSignInFields);
    // Both timers are set before ShowAccountWindow, so they fire while its window is up.
    SetTimer(nullptr, 0, showMs, CloseAccountWindow);
    ShowAccountWindow(GetModuleHandleW(nullptr), nullptr);

    // A saved token makes the second window open on the stats layout, filled from the default
    // reply set above.
    SaveAccount(L"demo-token", L"bob");
    SetTimer(nullptr, 0, showMs, CloseAccountWindow);
    ShowAccountWindow(GetModuleHandleW(nullptr), nullptr);

    SignOut();
    // Removes the ApiBase value so it does not outlive the demo.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"ApiBase");
    return 0;
}
