// Agent tabs and the tab strip.
#include "workbench/workbench_state.h"

void AddAgentTab(const std::wstring&, const std::wstring&, bool) {}
void ActivateTab(int) {}
void CloseTab(int) {}
void DrawTabStrip(HDC, const RECT&) {}
void CommitTabRename() {}

LRESULT CALLBACK RenameEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    return DefSubclassProc(edit, message, wParam, lParam);
}
