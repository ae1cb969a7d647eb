// A plain top-level window for tests: the owner or parent of what they drive.
#pragma once
#include <windows.h>

// Registers `className` with `proc` the first time it is asked for, then
// creates a window of it at the screen's top left.
inline HWND CreateTestHostWindow(const wchar_t* className, const wchar_t* title, DWORD style, int width, int height,
                                 WNDPROC proc = DefWindowProcW)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    if (!GetClassInfoW(instance, className, &wc)) {
        wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.lpszClassName = className;
        RegisterClassW(&wc);
    }
    return CreateWindowExW(0, className, title, style, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
}
