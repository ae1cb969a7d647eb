// Points, rectangles and sizes in the Workbench, and the pointer over it, for
// the tests that drive it with the mouse.
#pragma once
#include <windows.h>

#include "workbench/workbench_state.h"

inline POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

inline LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// A child window's rectangle in the Workbench's client coordinates.
inline RECT ChildRect(HWND child) {
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, g_workbenchWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A length in the Workbench's DIPs as pixels at its current DPI.
inline int D(int value) { return WbDip(value); }

// Gives the Workbench this client size in pixels; the paint stays pending.
inline void ResizeWorkbenchClient(int width, int height) {
    RECT window = {}, client = {};
    GetWindowRect(g_workbenchWnd, &window);
    GetClientRect(g_workbenchWnd, &client);
    const int dx = (window.right - window.left) - client.right;
    const int dy = (window.bottom - window.top) - client.bottom;
    SetWindowPos(g_workbenchWnd, nullptr, 0, 0, width + dx, height + dy, SWP_NOZORDER | SWP_NOACTIVATE);
}

inline void RepaintWorkbench() {
    InvalidateRect(g_workbenchWnd, nullptr, FALSE);
    UpdateWindow(g_workbenchWnd);
}

// Moves the pointer to a point in the window's client area, and gives that
// point on the screen; false where the display does not move the pointer.
inline bool MovePointerTo(HWND window, POINT at, POINT* screen = nullptr) {
    ClientToScreen(window, &at);
    if (screen) *screen = at;
    SetCursorPos(at.x, at.y);
    POINT now = {};
    GetCursorPos(&now);
    return now.x == at.x && now.y == at.y;
}

// A double-click at p, with the clicks and releases a real one brings.
inline void DoubleClickWorkbench(POINT p) {
    SendMessageW(g_workbenchWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(p));
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, PointParam(p));
    SendMessageW(g_workbenchWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(p));
    SendMessageW(g_workbenchWnd, WM_LBUTTONUP, 0, PointParam(p));
}
