// A test host window around one terminal, for looking at it: it starts the
// shell in the current folder, types the given command and closes itself after
// the given seconds.
//   terminal_demo.exe [seconds] [command...]     (defaults: 10, "colors")
#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/theme.h"
#include "terminal/terminal_window.h"

namespace {

constexpr int kTerminalId = 3004;
constexpr UINT_PTR kCloseTimer = 1;
// WM_SIZE is sent while CreateWindowExW runs, before the terminal exists, so the handlers check
// this for null.
HWND g_terminal = nullptr;

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // Keeps the terminal filling the client area; the low and high words of lParam are the new
        // client width and height.
        if (g_terminal) MoveWindow(g_terminal, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        // Passes focus on so keystrokes reach the shell whenever the demo window is activated.
        if (g_terminal) SetFocus(g_terminal);
        return 0;
    // kCloseTimer is the only timer; destroying the window leads to WM_DESTROY, which ends the
    // message loop.
    case WM_TIMER:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    int seconds = 10;
    std::wstring command = L"colors";
    // _wtoi gives 0 for non-numeric text, and zero or negative seconds set no timer, so the window
    // stays until closed.
    if (__argc > 1) seconds = _wtoi(__wargv[1]);
    if (__argc > 2) {
        command.clear();
        // The remaining arguments are joined with single spaces: "terminal_demo 5 lines x" types
        // "lines x".
        for (int i = 2; i < __argc; ++i) command += (i > 2 ? L" " : L"") + std::wstring(__wargv[i]);
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TorvexTermDemo";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"TorvexTermDemo", L"Torvex terminal", WS_OVERLAPPEDWINDOW, 40, 40, 820, 520,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ApplyDarkCaption(window);
    // An empty folder starts the shell in the current folder.
    g_terminal = CreateTerminal(instance, window, kTerminalId, L"", command);
    RECT client;
    GetClientRect(window, &client);
    // Sized by hand, because the WM_SIZE sent during creation came before g_terminal was set.
    MoveWindow(g_terminal, 0, 0, client.right, client.bottom, TRUE);
    ShowWindow(window, show);
    SetFocus(g_terminal);
    if (seconds > 0) SetTimer(window, kCloseTimer, static_cast<UINT>(seconds) * 1000, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // WM_QUIT carries the code given to PostQuitMessage, here 0.
    return static_cast<int>(msg.wParam);
}
