// The Workbench's globals, kept for the life of the process.
#include "workbench/workbench_state.h"

HWND g_workbenchWnd = nullptr;
HINSTANCE g_workbenchHinstance = nullptr;
// Stays 96 until CreateWorkbench reads the window's own DPI, so before then WbDip returns values
// unchanged.
int g_workbenchDpi = 96;
bool g_workbenchClassRegistered = false;
std::wstring g_rootFolder;
std::wstring g_openFilePath;
bool g_editorDirty = false;
std::wstring g_metricsPath;
UsageMetrics g_usage;
std::vector<WorkbenchTab> g_tabs;
// -1 means that no tab is active.
int g_activeTab = -1;
int g_renameTab = -1;
HWND g_renameEdit = nullptr;
std::vector<RECT> g_tabRects;
std::vector<RECT> g_tabCloseRects;
RECT g_newTabRect = {};
RECT g_clearRect = {};
int g_animTick = 0;
// Placeholders: CreateWorkbench sets both from WbDip(300) and WbDip(280) once the DPI is known.
int g_treeWidth = 300;
int g_termPaneHeight = 200;
int g_dragMode = 0;
std::map<std::wstring, ChangeHighlight> g_changeHighlights;
std::set<HTREEITEM> g_expandedFolders;
std::atomic<bool> g_watchStop{false};
std::atomic<HANDLE> g_watchDir{nullptr};
HANDLE g_watchThread = nullptr;
HWND g_treeWnd = nullptr;
HWND g_editorWnd = nullptr;
HWND g_saveButton = nullptr;
HWND g_chatInput = nullptr;
HWND g_findEdit = nullptr;
HFONT g_workbenchUiFont = nullptr;
HFONT g_workbenchMonoFont = nullptr;
HBRUSH g_panelBrush = nullptr;
HBRUSH g_darkBrush = nullptr;

// MulDiv rounds to the nearest integer: 120 at 144 DPI gives 180, and 5 at 120 DPI gives 6.25,
// rounded to 6.
int WbDip(int value) { return MulDiv(value, g_workbenchDpi, 96); }
