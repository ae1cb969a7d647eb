// The editor host in a window of the test's own, and scripted answers to the
// questions it asks.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "editor_test_hooks.h"
#include "workbench/editor_host.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench_state.h"

// Hands the editor's notifications to the editor host, as the Workbench does.
inline LRESULT CALLBACK EditorHostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IDC_WB_EDITOR) HandleEditorNotify(header);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The editor's text as bytes, or "<no editor>" once it is gone.
inline std::string EditorBytes()
{
    if (!g_editorWnd) return "<no editor>";
    const intptr_t length = Sci::GetLength(g_editorWnd);
    return length ? std::string(Sci::GetCharacterPointer(g_editorWnd), static_cast<size_t>(length)) : std::string();
}

struct EditorQuestion {
    std::wstring text;
    UINT buttons;  // MB_YESNOCANCEL, MB_OKCANCEL, ...
    UINT flags;    // everything the box was given
};
// What the editor asked, and the answers it gets in turn; once they run out,
// Cancel. kPressEnter answers with the box's default button.
inline std::vector<EditorQuestion> g_questions;
inline std::deque<int> g_answers;
constexpr int kPressEnter = -1;

// The button that Enter presses in a box with these flags.
inline int DefaultButtonOf(UINT flags)
{
    static const int yesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int okCancel[] = {IDOK, IDCANCEL, IDCANCEL};
    static const int yesNo[] = {IDYES, IDNO, IDNO};
    const int* buttons = okCancel;
    if ((flags & MB_TYPEMASK) == MB_YESNOCANCEL) buttons = yesNoCancel;
    if ((flags & MB_TYPEMASK) == MB_YESNO) buttons = yesNo;
    switch (flags & MB_DEFMASK) {
    case MB_DEFBUTTON2: return buttons[1];
    case MB_DEFBUTTON3: return buttons[2];
    default: return buttons[0];
    }
}

// For g_editorMessageBox.
inline int WINAPI ScriptedMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT flags)
{
    g_questions.push_back({text, flags & MB_TYPEMASK, flags});
    if (g_answers.empty()) return IDCANCEL;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer == kPressEnter ? DefaultButtonOf(flags) : answer;
}
