// Test-only access to the editor host's question box, the replace step of its
// saves and the reasons it gives Windows for holding a log-off.
#pragma once
#include <windows.h>

// Defined by the editor host as MessageBoxW; a test puts a scripted stand-in here.
extern int(WINAPI* g_editorMessageBox)(HWND, LPCWSTR, LPCWSTR, UINT);

// Defined by the editor's file writer as ReplaceFileW; a test puts a stand-in
// here that fails as the platform can.
extern BOOL(WINAPI* g_replaceFileStep)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);

// Null in the program; called when a save's temporary file is written, before
// the file is looked at again. A test writes the file here as an agent would.
extern void (*g_saveTempWrittenHook)(const wchar_t* path);

// Defined by the editor host as ShutdownBlockReasonCreate and
// ShutdownBlockReasonDestroy, which Wine does not implement.
extern BOOL(WINAPI* g_shutdownBlockReasonCreate)(HWND, LPCWSTR);
extern BOOL(WINAPI* g_shutdownBlockReasonDestroy)(HWND);
