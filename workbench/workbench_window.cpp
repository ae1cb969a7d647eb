// The Workbench window. Interim entry until the window lands: records the call.
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

std::vector<OpenWorkbenchCall>& InterimOpenWorkbenchCalls() {
    static std::vector<OpenWorkbenchCall> calls;
    return calls;
}

void OpenWorkbench(HINSTANCE, HWND, const std::wstring& folder, const std::wstring& command,
                   bool autorun) {
    InterimOpenWorkbenchCalls().push_back({folder, command, autorun});
}

LRESULT CALLBACK WorkbenchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}
