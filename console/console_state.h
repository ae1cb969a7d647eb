// The console window's state, shared by its window procedure, the project
// register, the launcher and the painters. User-interface thread only.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "common/theme.h"
#include "common/settings_key.h"
#include "console/register_format.h"

enum ConsoleControlId {
    IDC_LAUNCH = 1003,
    IDC_STATUSLINE = 1005,
    IDC_OPEN_FOLDER = 1006,
    IDC_PROJECT_LIST = 1007,
    IDC_ADD = 1008,
    IDC_REMOVE = 1009,
    IDC_WEBSITE = 1010,
    IDC_COMMAND_BOX = 1011,
    IDC_SET_CMD = 1012,
    IDC_WORKBENCH_BUTTON = 1013,
    IDC_RUN_IN_WORKBENCH = 1014,
    IDC_SHOW_ACCOUNT = 1015,
};

constexpr const wchar_t* kConsoleClassName = L"TorvexWnd";
constexpr const wchar_t* kConsoleTitle = L"Torvex";
constexpr int kConsoleClientWidth = 578;   // device-independent units
constexpr int kConsoleClientHeight = 490;
constexpr int kStatusBandHeight = 34;
constexpr const wchar_t* kPlaceholderWebsiteUrl = L"https://torvex.app/";

extern std::vector<ProjectEntry> g_projects;
extern std::wstring g_statusText;
extern std::wstring g_websiteUrl;
extern int g_dpi;
extern bool g_runInWorkbench;
extern HWND g_hoveredButton;

extern HWND g_commandBox, g_projectList, g_addButton, g_removeButton, g_setCmdButton,
    g_openFolderButton, g_workbenchToggle, g_launchButton, g_workbenchButton, g_accountButton,
    g_statuslineButton, g_websiteButton;
extern HFONT g_fontTitle, g_fontSubtitle, g_fontLabel, g_fontButton, g_fontMono;
extern HBRUSH g_listBrush, g_editBrush;

// Whether this run changed the register; closing writes it only then, so a
// second console or an unreadable stored value is not overwritten needlessly.
extern bool g_registerChanged;

// Scales a device-independent length with the console's DPI.
inline int ConsoleDip(int value) { return DIP(value, g_dpi); }

// console_window.cpp
LRESULT CALLBACK MainWndProc(HWND console, UINT message, WPARAM wParam, LPARAM lParam);
bool RegisterConsoleClass(HINSTANCE instance);
HWND CreateConsoleWindow(HINSTANCE instance);
void SetStatusText(HWND console, std::wstring text);
std::wstring GetWindowString(HWND window);

// project_register.cpp
void LoadProjectRegister();
void SaveProjectRegister();
void SaveProjectRegisterIfChanged();
void AddProject(HWND console);
void RemoveMarkedProjects(HWND console);
void SetCommandOnMarked(HWND console);
std::wstring PickFolder(HWND owner);
void RefillProjectList();
std::vector<int> GetMarkedIndices();
// The marked rows; when none is marked, says nothingMarkedText in the status line.
std::vector<int> MarkedIndicesOrSay(HWND console, const wchar_t* nothingMarkedText);
void SyncCommandFromSelection();
// Tests replace the folder dialog with a function returning a chosen path.
using FolderPickerFunction = std::wstring (*)(HWND owner);
void SetFolderPicker(FolderPickerFunction picker);

// launcher.cpp
void LaunchMarkedProjects(HWND console);
void RunStatuslineInstaller(HWND console);
void OpenMarkedFolder(HWND console);
void OpenWebsite(HWND console);
void OpenWorkbenchForMarked(HWND console);

// console_paint.cpp
void PaintConsole(HWND console);
void PaintConsoleBackground(HWND console, HDC dc);
void DrawRivet(HDC dc, int cx, int cy, int radius);
void DrawGear(HDC dc, int cx, int cy, int radius, int teeth, COLORREF colour);
void DrawBrassButton(const DRAWITEMSTRUCT* item, const std::wstring& caption, bool accent);
void DrawWorkbenchToggle(const DRAWITEMSTRUCT* item, const std::wstring& caption, bool on);
void DrawProjectRow(const DRAWITEMSTRUCT* item);
void DrawConsoleItem(const DRAWITEMSTRUCT* item);
std::wstring ButtonCaption(int controlId);
LRESULT CALLBACK ButtonHoverWndProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR subclassId, DWORD_PTR referenceData);
std::wstring GetExecutableDirectory();
bool LaunchExternalSession(const ProjectEntry& entry);
