// The file tree of the active tab's folder and the watcher of the root folder.
#pragma once
#include <windows.h>

#include <string>

// One file-system change, posted by the watcher with WM_WB_FS_CHANGE; the
// Workbench window owns and frees it once received.
struct ChangeNotice {
    DWORD action = 0;   // FILE_ACTION_*
    std::wstring path;  // root folder, a backslash, the relative name
};

// How a changed item is drawn until expiresAt (GetTickCount64 milliseconds).
struct ChangeHighlight {
    COLORREF colour = 0;
    ULONGLONG expiresAt = 0;
};

// Empties the tree and rebuilds it rooted at folder, first level expanded.
void SetTreeRoot(const std::wstring& folder);
// WM_NOTIFY from the tree; returns the message result.
LRESULT HandleTreeNotify(NMHDR* header);
// WM_WB_FS_CHANGE: records the highlight, repaints the tree, frees the notice.
void HandleFsChange(WPARAM wParam, LPARAM lParam);
// Starts / stops watching the Workbench's root folder (creation and destroy).
void StartDirWatcher();
void StopDirWatcher();
// Timer step: repaints the tree while a highlight is live.
void TickChangeHighlights();

unsigned __stdcall DirWatchThreadProc(void* argument);
