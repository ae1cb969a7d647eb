// Interim account window and usage report until they land: no window, no report.
#include "account/account.h"

void ShowAccountWindow(HINSTANCE, HWND) {}

namespace {
int g_usagePingCount = 0;
}

void StartUsagePing() { ++g_usagePingCount; }

int InterimUsagePingCount() { return g_usagePingCount; }
