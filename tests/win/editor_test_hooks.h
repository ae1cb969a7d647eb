// Test-only access to the editor host's question box and to the replace step
// of its saves.
#pragma once
#include <windows.h>

// Defined by the editor host as MessageBoxW; a test puts a scripted stand-in here.
extern int(WINAPI* g_editorMessageBox)(HWND, LPCWSTR, LPCWSTR, UINT);

// Defined by the editor's file writer as ReplaceFileW; a test puts a stand-in
// here that fails as the platform can.
extern BOOL(WINAPI* g_replaceFileStep)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
