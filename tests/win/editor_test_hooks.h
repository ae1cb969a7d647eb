// Test-only access to the editor host's question box.
#pragma once
#include <windows.h>

// Defined by the editor host as MessageBoxW; a test puts a scripted stand-in here.
extern int(WINAPI* g_editorMessageBox)(HWND, LPCWSTR, LPCWSTR, UINT);
