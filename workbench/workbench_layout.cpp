// Layout, splitters, title and chat line of the Workbench.
#include "workbench/workbench_state.h"

void LayoutWorkbench() {}
void UpdateWorkbenchTitle() {}

LRESULT CALLBACK ChatInputWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    return DefSubclassProc(edit, message, wParam, lParam);
}
