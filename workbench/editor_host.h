// The source editor: a Scintilla window in the Workbench, one file at a time.
#pragma once
#include <windows.h>

#include <string>

// The editor's dark look; every style returns to it.
void ApplyBaseEditorStyle();
// Reads the file whole into the editor and binds the editor to it.
void OpenFileInEditor(const std::wstring& path);
// Writes the editor's text to the bound file; nothing when no file is bound.
void SaveOpenFile();
// Save-point notices from the editor (WM_NOTIFY from the editor child).
void HandleEditorNotify(const NMHDR* header);
// Asks before unsaved editor text is lost; true when the caller may go on closing.
bool ConfirmDiscardEditorChanges(HWND owner);

LRESULT CALLBACK EditorWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR subclassId, DWORD_PTR referenceData);
LRESULT CALLBACK FindEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR subclassId, DWORD_PTR referenceData);
