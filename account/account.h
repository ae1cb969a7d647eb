// The account client as the console sees it.
#pragma once
#include <windows.h>

#include <string>

void LoadAccount();
bool IsSignedIn();
std::wstring GetAccountUsername();
// Modal: returns when the account window is gone.
void ShowAccountWindow(HINSTANCE instance, HWND owner);
// Fire-and-forget usage report after a launch; does nothing while signed out.
void StartUsagePing();

// Interim only: how often StartUsagePing was called (read by tests).
int InterimUsagePingCount();
