// Interim account client until the account window and HTTPS client land: always
// signed out, no window, no report.
#include "account/account.h"

void LoadAccount() {}

bool IsSignedIn() { return false; }

std::wstring GetAccountUsername() { return {}; }

void ShowAccountWindow(HINSTANCE, HWND) {}

namespace {
int g_usagePingCount = 0;
}

void StartUsagePing() { ++g_usagePingCount; }

int InterimUsagePingCount() { return g_usagePingCount; }
