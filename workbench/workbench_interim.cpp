// Interim Workbench entry until the Workbench lands: records the call, opens nothing.
#include "workbench/workbench.h"

std::vector<OpenWorkbenchCall>& InterimOpenWorkbenchCalls() {
    static std::vector<OpenWorkbenchCall> calls;
    return calls;
}

void OpenWorkbench(HINSTANCE, HWND, const std::wstring& folder, const std::wstring& command,
                   bool autorun) {
    InterimOpenWorkbenchCalls().push_back({folder, command, autorun});
}
