// Opens the Workbench on a folder, opens one file in its editor and closes
// itself after the given seconds, for looking at the editor.
//   workbench_editor_demo.exe seconds folder file [find-text]
// With a find text the find box is opened (Ctrl+F) and searched once (Enter).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "workbench/editor_host.h"
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 2;
    const int seconds = _wtoi(argv[1]);
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

    // A hidden owner stands in for the console window.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    OpenWorkbench(instance, owner, argv[2], L"", false);
    if (!g_workbenchWnd) return 1;
    OpenFileInEditor(argv[3]);
    if (argc > 4) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(g_editorWnd, WM_KEYDOWN, 'F', 0);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        SetWindowTextW(g_findEdit, argv[4]);
        SendMessageW(g_findEdit, WM_KEYDOWN, VK_RETURN, 0);
    }
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyWindow(owner);
    LocalFree(argv);
    return 0;
}
