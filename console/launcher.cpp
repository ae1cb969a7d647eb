// LAUNCH, WORKBENCH, OPEN FOLDER, WEBSITE and STATUSLINE.
#include <windows.h>

#include <shellapi.h>

#include "account/account.h"
#include "common/system_paths.h"
#include "console/console_state.h"
#include "console/launch_text.h"
#include "workbench/workbench.h"

namespace {

// A missing path returns INVALID_FILE_ATTRIBUTES, so it counts as not a folder; an existing file
// fails the directory bit.
bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ShellExecuteW reports success with a value above 32.
bool ShellOpen(HWND owner, const std::wstring& file, const std::wstring& parameters) {
    // Empty parameters are passed as null, so opening a folder or URL sends no argument string at
    // all.
    const HINSTANCE result = ShellExecuteW(owner, L"open", file.c_str(),
                                           parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                                           SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The topmost marked project, or null after telling the user to mark one.
const ProjectEntry* FirstMarkedProject(HWND console, const wchar_t* nothingMarkedText) {
    const std::vector<int> marked = MarkedIndicesOrSay(console, nothingMarkedText);
    if (marked.empty()) return nullptr;
    // An index outside g_projects yields null without any status text.
    if (marked[0] < 0 || static_cast<size_t>(marked[0]) >= g_projects.size()) return nullptr;
    return &g_projects[marked[0]];
}

}  // namespace

// The installer script is looked up in this folder.
std::wstring GetExecutableDirectory() { return DirectoryOfPath(GetModulePath(nullptr)); }

bool LaunchExternalSession(const ProjectEntry& entry) {
    // A project whose folder no longer exists is not launched, and the false result keeps it out
    // of the launch count.
    if (!IsExistingFolder(entry.path)) return false;
    const std::wstring powershell = SystemPowerShellPath();
    if (powershell.empty()) return false;
    return ShellOpen(nullptr, powershell, ExternalSessionParameters(entry.path, entry.command));
}

void LaunchMarkedProjects(HWND console) {
    const std::vector<int> marked = MarkedIndicesOrSay(console, kLaunchNothingMarkedText);
    if (marked.empty()) return;
    // The mode is read once, so every marked project goes the same way and the status text matches
    // that mode.
    const bool inWorkbench = g_runInWorkbench;
    int count = 0;
    for (int index : marked) {
        // Indices outside g_projects are skipped and are not counted.
        if (index < 0 || static_cast<size_t>(index) >= g_projects.size()) continue;
        const ProjectEntry& entry = g_projects[index];
        if (inWorkbench) {
            // Workbench opens are counted without checking any result, unlike external sessions.
            OpenWorkbench(GetModuleHandleW(nullptr), console, entry.path, entry.command, true);
            ++count;
        } else if (LaunchExternalSession(entry)) {
            ++count;
        }
    }
    // Called once per LAUNCH after the loop, whatever the count.
    StartUsagePing();
    // Example: three projects marked in external mode with one folder missing gives "2 external
    // session(s) launched."
    SetStatusText(console, inWorkbench ? WorkbenchLaunchedText(count) : ExternalLaunchedText(count));
}

void RunStatuslineInstaller(HWND console) {
    const std::wstring script = GetExecutableDirectory() + L"\\" + kInstallerScriptName;
    if (GetFileAttributesW(script.c_str()) == INVALID_FILE_ATTRIBUTES) {
        SetStatusText(console, kInstallerMissingText);
        return;
    }
    const std::wstring powershell = SystemPowerShellPath();
    // When no PowerShell path is found, ShellOpen is never called and the failure text is shown.
    const bool started = !powershell.empty() && ShellOpen(console, powershell, StatuslineInstallerParameters(script));
    SetStatusText(console, started ? kInstallerLaunchedText : kInstallerFailedText);
}

void OpenMarkedFolder(HWND console) {
    const ProjectEntry* entry = FirstMarkedProject(console, kOpenFolderNothingMarkedText);
    if (!entry) return;
    const std::wstring& path = entry->path;
    // Only a folder goes to the shell's "open": a path that now names a file
    // (a program, even) must not be opened or run.
    if (!IsExistingFolder(path)) {
        SetStatusText(console, FolderMissingText(path));
        return;
    }
    // A successful open sets no status text; only a failure is reported.
    if (!ShellOpen(console, path, {})) SetStatusText(console, OpenFolderFailedText(path));
}

void OpenWebsite(HWND console) {
    // ReadWebsiteUrl replaces g_websiteUrl only when the registry holds a non-empty REG_SZ.
    const bool opened = ShellOpen(console, g_websiteUrl, {});
    SetStatusText(console, opened ? OpeningWebsiteText(g_websiteUrl) : WebsiteFailedText(g_websiteUrl));
}

void OpenWorkbenchForMarked(HWND console) {
    const ProjectEntry* entry = FirstMarkedProject(console, kWorkbenchNothingMarkedText);
    if (!entry) return;
    // Only the topmost marked project is opened, with false as the last argument, where LAUNCH
    // passes true.
    OpenWorkbench(GetModuleHandleW(nullptr), console, entry->path, entry->command, false);
}
