// The account window's pieces, for the window itself and its tests.
#pragma once
#include <windows.h>

#include <string>

enum AccountControlId {
    IDC_ACCOUNT_LOGIN = IDOK,  // the default push button: Enter in an edit logs in
    IDC_ACCOUNT_CLOSE = 3,
    IDC_ACCOUNT_REFRESH = 4,
    IDC_ACCOUNT_LOGOUT = 5,
    // Not IDCANCEL: dialog navigation turns Escape into IDCANCEL, which closes.
    IDC_ACCOUNT_REGISTER = 6,
    IDC_ACCOUNT_EMAIL = 10,
    IDC_ACCOUNT_USERNAME = 11,
    IDC_ACCOUNT_PASSWORD = 12,
    IDC_ACCOUNT_STATS = 20,
};

constexpr const wchar_t* kAccountClassName = L"TorvexAccount";

// The window and its controls while it exists; null otherwise (and the
// controls of the other layout are always null).
extern HWND g_accountWindow;
extern HWND g_emailEdit, g_usernameEdit, g_passwordEdit, g_accountStatusLabel, g_statsEdit;

LRESULT CALLBACK AccountWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Reads the sign-in fields and logs in or registers; closes the window on success.
void SubmitCredentials(bool isRegister);
// Asks "/api/me" for the signed-in user: the stats block or an error text.
std::wstring BuildStatsText();
// Shows a text in the sign-in layout's status label; nothing in the stats layout.
void SetAccountStatus(const std::wstring& text);
