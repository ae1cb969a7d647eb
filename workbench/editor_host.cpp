// Editor host: the least the window needs until the editor is built.
#include "workbench/editor_host.h"

#include <commctrl.h>

#include "workbench/workbench_state.h"

void ApplyBaseEditorStyle() {}

void OpenFileInEditor(const std::wstring&) {}

void SaveOpenFile() {}

void HandleEditorNotify(const NMHDR*) {}

bool ConfirmDiscardEditorChanges(HWND) { return true; }

LRESULT CALLBACK EditorWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR, DWORD_PTR) {
    return DefSubclassProc(editor, message, wParam, lParam);
}

LRESULT CALLBACK FindEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR, DWORD_PTR) {
    return DefSubclassProc(edit, message, wParam, lParam);
}
