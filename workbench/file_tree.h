// The file tree of the active tab's folder and the watcher of the root folder.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "workbench/change_highlights.h"
#include "workbench/change_records.h"

// Empties the tree and rebuilds it rooted at folder, first level expanded.
void SetTreeRoot(const std::wstring& folder);
// Loads one folder level under item, once per item: folders first, then files,
// each sorted without regard to the case of A to Z; hidden entries are skipped.
void PopulateTreeFolder(HTREEITEM item, const std::wstring& folder);
// The full path stored with item; empty when there is none.
std::wstring GetTreeItemPath(HTREEITEM item);
// The file whose item (label or icon) lies under a point of the tree's client
// area; empty over a folder, beside the items or on empty space.
std::wstring TreeFileAtPoint(POINT clientPoint);
// WM_NOTIFY from the tree; returns the message result.
LRESULT HandleTreeNotify(NMHDR* header);

// Posted to the Workbench by a double-click on a file; the path waits here, so
// a message that dies with the window frees nothing.
constexpr UINT WM_WB_OPEN_FILE = WM_APP + 22;
// WM_WB_OPEN_FILE: opens the double-clicked file, asking about unsaved text first.
void OpenPendingTreeFile();
// The Workbench's destroy handler: a double-click not yet handled opens nothing.
void ForgetPendingTreeOpen();

// WM_WB_FS_CHANGE: wParam the watcher's serial, lParam a ChangeNoticeBatch that
// this call records as highlights and frees.
void HandleFsChange(WPARAM wParam, LPARAM lParam);
// Starts watching the Workbench's root folder (creation) and stops it (destroy):
// the stop returns once the watcher thread has ended, or after 2000 ms at most,
// and frees every batch still queued for the window.
void StartDirWatcher();
void StopDirWatcher();
// Timer step: prunes expired highlights and repaints the tree while any is live,
// and once more after the last one expired.
void TickChangeHighlights();

// The watcher thread; argument is its watch context, which it releases at the end.
unsigned __stdcall DirWatchThreadProc(void* argument);
