// File tree and directory watcher: the least the window needs until the tree is built.
#include "workbench/file_tree.h"

#include "workbench/workbench_state.h"

void SetTreeRoot(const std::wstring&) {}

LRESULT HandleTreeNotify(NMHDR* header) {
    if (header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
        const auto* draw = reinterpret_cast<const NMTVCUSTOMDRAW*>(header);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    }
    return 0;
}

void HandleFsChange(WPARAM, LPARAM lParam) { delete reinterpret_cast<ChangeNotice*>(lParam); }

void StartDirWatcher() {}

void StopDirWatcher() {}

void TickChangeHighlights() {}

unsigned __stdcall DirWatchThreadProc(void*) { return 0; }
