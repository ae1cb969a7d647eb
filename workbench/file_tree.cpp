// File tree of the active tab's folder, change highlights and the directory watcher.
#include "workbench/file_tree.h"

#include <process.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <vector>

#include "workbench/editor_host.h"
#include "workbench/workbench_state.h"

namespace {

constexpr DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;  // 0x1B
constexpr DWORD kWatchBufferBytes = 8192;
constexpr DWORD kStopWaitMs = 2000;
// While a batch is still queued for the window, new changes gather in the next
// batch; the thread looks again this often so they are not held up for long.
constexpr DWORD kRetryPostMs = 40;

// One watcher's state, shared by the Workbench and its thread and freed by the
// last of the two to let go, so neither can outlive what the other still uses.
// The thread reads only this record, never the Workbench's globals.
struct DirWatch {
    std::atomic<int> references{2};
    HANDLE directory = INVALID_HANDLE_VALUE;  // opened for overlapped reads
    HANDLE stopEvent = nullptr;               // manual reset, set once by the stop
    HANDLE readEvent = nullptr;
    HWND target = nullptr;
    std::wstring root;
    WPARAM serial = 0;
    std::atomic<bool> batchQueued{false};  // a posted batch not yet received
};

DirWatch* g_watch = nullptr;      // the open Workbench's watcher, or null
WPARAM g_watchSerial = 0;         // tells a reopened Workbench's batches from stale ones

void ReleaseDirWatch(DirWatch* watch)
{
    if (watch->references.fetch_sub(1) != 1) return;
    if (watch->directory != INVALID_HANDLE_VALUE) CloseHandle(watch->directory);
    if (watch->stopEvent) CloseHandle(watch->stopEvent);
    if (watch->readEvent) CloseHandle(watch->readEvent);
    delete watch;
}

bool StopRequested(const DirWatch* watch) { return WaitForSingleObject(watch->stopEvent, 0) == WAIT_OBJECT_0; }

// Posts the gathered batch unless one is still queued. True when the batch was
// handed on or dropped (a failed post frees it); false to keep gathering.
bool PostBatch(DirWatch* watch, ChangeNoticeBatch* batch)
{
    if (StopRequested(watch) || watch->batchQueued.exchange(true)) return false;
    if (!PostMessageW(watch->target, WM_WB_FS_CHANGE, watch->serial, reinterpret_cast<LPARAM>(batch))) {
        watch->batchQueued = false;
        delete batch;
    }
    return true;
}

// A folder entry as listed: its name and whether it is a folder.
struct ListedEntry {
    std::wstring name;
    bool folder;
};

bool ByNameIgnoringCase(const ListedEntry& a, const ListedEntry& b) { return _wcsicmp(a.name.c_str(), b.name.c_str()) < 0; }

HTREEITEM InsertTreeItem(HTREEITEM parent, const std::wstring& label, const std::wstring& path, bool hasChildren)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(label.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(_wcsdup(path.c_str()));
    insert.item.cChildren = hasChildren ? 1 : 0;
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(g_treeWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // The tree did not take the path: no deletion notice will free it.
    if (!item) free(reinterpret_cast<void*>(insert.item.lParam));
    return item;
}

bool IsExistingFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void OnItemExpanding(const NMTREEVIEWW* notice)
{
    if (notice->action != TVE_EXPAND) return;
    const std::wstring path = GetTreeItemPath(notice->itemNew.hItem);
    if (!path.empty() && IsExistingFolder(path)) PopulateTreeFolder(notice->itemNew.hItem, path);
}

std::wstring g_pendingTreeOpen;  // the double-clicked file, until the Workbench opens it

// The file under the pointer opens; a double-click beside every item opens
// nothing. The open may ask about unsaved text, and while a question waits the
// rest of the program runs on and may rebuild or destroy the tree: so the open
// waits until the tree has finished with the click. True when a file was hit.
bool OnDoubleClick()
{
    const DWORD position = GetMessagePos();
    POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(g_treeWnd, &point);
    std::wstring path = TreeFileAtPoint(point);
    if (path.empty() || !g_workbenchWnd) return false;
    g_pendingTreeOpen = std::move(path);
    PostMessageW(g_workbenchWnd, WM_WB_OPEN_FILE, 0, 0);
    return true;
}

LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw)
{
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || g_changeHighlights.empty()) return CDRF_DODEFAULT;
    // The stored path arrives with the notice; no item query needed.
    const auto* path = reinterpret_cast<const wchar_t*>(draw->nmcd.lItemlParam);
    uint32_t colour = 0;
    if (path && FindLiveHighlight(g_changeHighlights, path, GetTickCount64(), &colour)) draw->clrText = colour;
    return CDRF_DODEFAULT;
}

}  // namespace

std::wstring TreeFileAtPoint(POINT clientPoint)
{
    TVHITTESTINFO hit = {};
    hit.pt = clientPoint;
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(g_treeWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item || !(hit.flags & TVHT_ONITEM)) return {};
    const std::wstring path = GetTreeItemPath(item);
    // A folder only expands or collapses; a listed file that has since gone still opens.
    if (path.empty() || IsExistingFolder(path)) return {};
    return path;
}

std::wstring GetTreeItemPath(HTREEITEM item)
{
    TVITEMW query = {};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    if (!item || !SendMessageW(g_treeWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) || !query.lParam) return {};
    return reinterpret_cast<const wchar_t*>(query.lParam);
}

void SetTreeRoot(const std::wstring& folder)
{
    g_expandedFolders.clear();
    SendMessageW(g_treeWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    const size_t separator = folder.find_last_of(L"\\/");
    std::wstring label = folder;
    if (separator != std::wstring::npos && separator + 1 < folder.size()) label = folder.substr(separator + 1);
    const HTREEITEM root = InsertTreeItem(TVI_ROOT, label, folder, true);
    if (!root) return;
    PopulateTreeFolder(root, folder);
    SendMessageW(g_treeWnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}

void PopulateTreeFolder(HTREEITEM item, const std::wstring& folder)
{
    if (!g_expandedFolders.insert(item).second) return;

    std::vector<ListedEntry> folders;
    std::vector<ListedEntry> files;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            (isFolder ? folders : files).push_back({found.cFileName, isFolder});
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    std::sort(folders.begin(), folders.end(), ByNameIgnoringCase);
    std::sort(files.begin(), files.end(), ByNameIgnoringCase);

    // One repaint for the whole level instead of one per inserted item.
    SendMessageW(g_treeWnd, WM_SETREDRAW, FALSE, 0);
    for (const auto* list : {&folders, &files})
        for (const ListedEntry& entry : *list) InsertTreeItem(item, entry.name, folder + L"\\" + entry.name, entry.folder);
    SendMessageW(g_treeWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(g_treeWnd, nullptr, FALSE);
}

LRESULT HandleTreeNotify(NMHDR* header)
{
    switch (header->code) {
    case NM_CUSTOMDRAW:
        return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    case TVN_ITEMEXPANDINGW:
        OnItemExpanding(reinterpret_cast<NMTREEVIEWW*>(header));
        return 0;
    case TVN_DELETEITEMW:
        // Runs also while the tree is destroyed with the Workbench.
        free(reinterpret_cast<void*>(reinterpret_cast<NMTREEVIEWW*>(header)->itemOld.lParam));
        return 0;
    case NM_DBLCLK:
        // On a file the tree's own handling is not wanted; on a folder it
        // expands or collapses it.
        return OnDoubleClick() ? 1 : 0;
    default:
        return 0;
    }
}

void OpenPendingTreeFile()
{
    const std::wstring path = std::move(g_pendingTreeOpen);
    g_pendingTreeOpen.clear();
    if (!path.empty()) OpenFileInEditor(path);
}

void ForgetPendingTreeOpen() { g_pendingTreeOpen.clear(); }

void HandleFsChange(WPARAM wParam, LPARAM lParam)
{
    auto* batch = reinterpret_cast<ChangeNoticeBatch*>(lParam);
    if (!batch) return;
    // A batch of a watcher that has since been stopped is dropped.
    if (g_watch && wParam == g_watch->serial) {
        const ULONGLONG now = GetTickCount64();
        for (const ChangeNotice& change : batch->changes) RecordChangeHighlight(g_changeHighlights, change.path, change.action, now);
        g_watch->batchQueued = false;
        if (g_treeWnd) InvalidateRect(g_treeWnd, nullptr, FALSE);
    }
    delete batch;
}

void TickChangeHighlights()
{
    if (PruneChangeHighlights(g_changeHighlights, GetTickCount64()) && g_treeWnd) InvalidateRect(g_treeWnd, nullptr, FALSE);
}

void StartDirWatcher()
{
    g_watchStop = false;
    g_watchDir = nullptr;
    const HANDLE directory = CreateFileW(g_rootFolder.c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return;

    auto* watch = new DirWatch;
    watch->directory = directory;
    watch->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watch->readEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watch->target = g_workbenchWnd;
    watch->root = g_rootFolder;
    watch->serial = ++g_watchSerial;
    if (!watch->stopEvent || !watch->readEvent) {
        watch->references = 1;
        ReleaseDirWatch(watch);
        return;
    }
    const uintptr_t thread = _beginthreadex(nullptr, 0, DirWatchThreadProc, watch, 0, nullptr);
    if (!thread) {
        watch->references = 1;
        ReleaseDirWatch(watch);
        return;
    }
    g_watch = watch;
    g_watchDir = directory;
    g_watchThread = reinterpret_cast<HANDLE>(thread);
}

void StopDirWatcher()
{
    g_watchStop = true;
    DirWatch* watch = g_watch;
    g_watch = nullptr;
    // The event stays set, so the thread sees it whether it is waiting for changes,
    // handling a read or about to start the next one.
    if (watch) SetEvent(watch->stopEvent);
    if (g_watchThread) {
        WaitForSingleObject(g_watchThread, kStopWaitMs);
        CloseHandle(g_watchThread);
        g_watchThread = nullptr;
    }
    // The handle belongs to the watch record: it is closed by whichever side lets go last.
    g_watchDir = nullptr;
    if (watch) ReleaseDirWatch(watch);

    // Batches already queued for the window would be lost with it.
    MSG message;
    while (g_workbenchWnd && PeekMessageW(&message, g_workbenchWnd, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_REMOVE))
        delete reinterpret_cast<ChangeNoticeBatch*>(message.lParam);
}

unsigned __stdcall DirWatchThreadProc(void* argument)
{
    auto* watch = static_cast<DirWatch*>(argument);
    alignas(8) unsigned char buffer[kWatchBufferBytes];
    OVERLAPPED overlapped = {};
    overlapped.hEvent = watch->readEvent;
    ChangeNoticeBatch* gathered = nullptr;
    bool reading = false;

    while (!StopRequested(watch)) {
        if (!reading) {
            ResetEvent(watch->readEvent);
            if (!ReadDirectoryChangesW(watch->directory, buffer, sizeof buffer, TRUE, kWatchFilter, nullptr,
                                       &overlapped, nullptr))
                break;
            reading = true;
        }
        const HANDLE events[2] = {watch->stopEvent, watch->readEvent};
        const DWORD waited = WaitForMultipleObjects(2, events, FALSE, gathered ? kRetryPostMs : INFINITE);
        if (waited == WAIT_OBJECT_0 + 1) {
            reading = false;
            DWORD bytes = 0;
            // An overflow of the system's change buffer comes back as zero bytes, or as
            // this error from an overlapped read; those changes are lost, the watch goes on.
            if (!GetOverlappedResult(watch->directory, &overlapped, &bytes, FALSE)) {
                if (GetLastError() != ERROR_NOTIFY_ENUM_DIR) break;
                bytes = 0;
            }
            if (bytes > 0) {
                if (!gathered) gathered = new ChangeNoticeBatch;
                AppendChangeRecords(*gathered, watch->root, buffer, bytes);
            }
        } else if (waited != WAIT_TIMEOUT) {
            break;  // stop requested, or the wait itself failed
        }
        if (gathered && gathered->changes.empty()) {
            delete gathered;
            gathered = nullptr;
        }
        if (gathered && PostBatch(watch, gathered)) gathered = nullptr;
    }

    if (reading) {
        // The buffer lives on this stack: wait until the cancelled read has let go of it.
        DWORD bytes = 0;
        CancelIoEx(watch->directory, &overlapped);
        GetOverlappedResult(watch->directory, &overlapped, &bytes, TRUE);
    }
    delete gathered;
    ReleaseDirWatch(watch);
    return 0;
}
