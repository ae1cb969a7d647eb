// The main program's entry point and message loop.
#include <windows.h>

#include <objbase.h>
#include <commctrl.h>

#include "console/console_state.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const HWND console = CreateConsoleWindow(instance);
    if (!console) return 1;
    ShowWindow(console, showCommand);
    UpdateWindow(console);

    // One loop serves every window of the thread; the console gets dialog
    // navigation so Tab moves through its controls.
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(console, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CoUninitialize();
    return static_cast<int>(message.wParam);
}
