// The source editor: a Scintilla window in the Workbench, one file at a time.
#pragma once
#include <windows.h>

#include <string>

// The editor's dark look; every style returns to it.
void ApplyBaseEditorStyle();
// The lexer, keyword lists and colours for the file's name; none for unknown kinds.
void ApplyLexerForFile(const std::wstring& path);
// Reads the file whole into the editor and binds the editor to it. Unsaved text
// is asked about first; Cancel leaves the editor as it is.
void OpenFileInEditor(const std::wstring& path);
// Writes the editor's text to the bound file in one atomic replace; nothing when
// no file is bound. A file changed on disk since it was read is asked about.
void SaveOpenFile();
// Save-point notices from the editor (WM_NOTIFY from the editor child).
void HandleEditorNotify(const NMHDR* header);
// Asks Save / Don't save / Cancel when the editor holds unsaved text; true when
// the caller may go on and drop the text (closing the Workbench or the console,
// opening another file). True at once while the Workbench is closed. The caller
// looks again too: the Workbench, or the caller's own window, may be gone.
bool ConfirmDiscardEditorChanges(HWND owner);
// The Workbench's destroy handler: the editor and the file bound to it are gone,
// and nothing read with that file is kept.
void ForgetEditorState();
// WM_QUERYENDSESSION: false while the editor holds unsaved text, after giving
// Windows, through window, a reason to show; nothing is asked or written.
bool EditorAllowsSessionEnd(HWND window);
// WM_ENDSESSION with FALSE: the log-off was called off, the reasons go.
void EditorSessionEndCancelled();
// Forward search for text from the caret, wrapping to the start once.
void FindNext(const std::wstring& text);

// True after the last save of the bound file failed, until a save succeeds or
// another file opens.
bool EditorSaveFailed();
// The header line: "⚙ WORKBENCH", the open file's name, the unsaved marker, a
// failed save or reload, and where a save that stopped half-way left the text.
std::wstring EditorHeaderText();

LRESULT CALLBACK EditorWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR subclassId, DWORD_PTR referenceData);
LRESULT CALLBACK FindEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR subclassId, DWORD_PTR referenceData);
