// The Workbench's state and the functions its window, tabs and layout share with
// the editor host, the file tree and the usage panel. At most one Workbench is
// open per process; everything here runs on the user-interface thread unless a
// comment says otherwise.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "workbench/editor_host.h"
#include "workbench/file_tree.h"
#include "workbench/usage_panel.h"

enum WorkbenchChildId {
    IDC_WB_TREE = 3001,
    IDC_WB_EDITOR = 3002,
    IDC_WB_SAVE = 3003,
    IDC_WB_TERMINAL = 3004,  // every tab's terminal
    IDC_WB_CHAT = 3005,
    IDC_WB_FIND = 3006,
};

// Subclass ids of the children (reference data is always 0).
enum WorkbenchSubclassId : UINT_PTR {
    kEditorSubclassId = 1,
    kChatSubclassId = 2,
    kRenameSubclassId = 3,
    kFindSubclassId = 4,
};

constexpr UINT_PTR WB_TIMER = 1;
constexpr UINT kWorkbenchTimerMs = 80;
// Posted by the directory watcher: wParam its serial, lParam a heap
// ChangeNoticeBatch that the Workbench frees (see HandleFsChange).
constexpr UINT WM_WB_FS_CHANGE = WM_APP + 21;

constexpr const wchar_t* kWorkbenchClassName = L"TorvexWorkbench";

// One agent tab: its terminal and what it was started with.
struct WorkbenchTab {
    HWND terminal = nullptr;
    std::wstring folder;
    std::wstring label;
    std::wstring command;
    bool wasBusy = false;
    bool unread = false;
};

extern HWND g_workbenchWnd;
extern HINSTANCE g_workbenchHinstance;
extern int g_workbenchDpi;
extern bool g_workbenchClassRegistered;
extern std::wstring g_rootFolder;
extern std::wstring g_openFilePath;
extern bool g_editorDirty;
extern std::wstring g_metricsPath;
extern UsageMetrics g_usage;
extern std::vector<WorkbenchTab> g_tabs;
extern int g_activeTab;
extern int g_renameTab;
extern HWND g_renameEdit;
extern std::vector<RECT> g_tabRects;
extern std::vector<RECT> g_tabCloseRects;
extern RECT g_newTabRect;
extern RECT g_clearRect;
extern int g_animTick;
extern int g_treeWidth;
extern int g_termPaneHeight;
extern int g_dragMode;  // 0 none, 1 vertical splitter, 2 horizontal splitter
extern std::map<std::wstring, ChangeHighlight> g_changeHighlights;
extern std::set<HTREEITEM> g_expandedFolders;
extern std::atomic<bool> g_watchStop;
extern std::atomic<HANDLE> g_watchDir;
extern HANDLE g_watchThread;
extern HWND g_treeWnd;
extern HWND g_editorWnd;
extern HWND g_saveButton;
extern HWND g_chatInput;
extern HWND g_findEdit;
extern HFONT g_workbenchUiFont;
extern HFONT g_workbenchMonoFont;
extern HBRUSH g_panelBrush;
extern HBRUSH g_darkBrush;

// A layout value in device-independent units at the Workbench's DPI.
int WbDip(int value);

// workbench_window.cpp
// The window procedure: each message family goes to the file that owns it.
LRESULT CALLBACK WorkbenchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// workbench_tabs.cpp
void AddAgentTab(const std::wstring& folder, const std::wstring& command, bool autorun);
void ActivateTab(int index);
void CloseTab(int index);
// The active tab's terminal; null while there is none.
HWND ActiveTabTerminal();
void DrawTabStrip(HDC dc, const RECT& client);
void CommitTabRename();
// Left press on the strip (outside the splitter zones) and left double click.
void OnTabStripPress(POINT p);
void OnTabStripDoubleClick(POINT p);
LRESULT CALLBACK RenameEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR subclassId, DWORD_PTR referenceData);

// workbench_layout.cpp
void LayoutWorkbench();
void UpdateWorkbenchTitle();
// Splitters: the cursor over a zone (true when set), a press that starts a
// drag (true when in a zone), the drag's moves and its end.
bool SetSplitterCursor();
bool StartSplitterDrag(int x, int y);
void OnSplitterDragMove(int x, int y);
void EndSplitterDrag();
LRESULT CALLBACK ChatInputWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclassId, DWORD_PTR referenceData);
