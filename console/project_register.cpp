// The project register: stored under HKEY_CURRENT_USER\Software\Torvex, shown in
// the project list, changed by ADD, REMOVE and SET CMD.
#include <windows.h>

#include <shobjidl.h>

#include <algorithm>

#include "console/console_state.h"

namespace {

// Byte size of the WebsiteUrl read buffer: 1024 wchar_t units, terminator included.
constexpr DWORD kWebsiteUrlBufferBytes = 2048;

// SetFolderPicker replaces this function; passing null restores PickFolder.
FolderPickerFunction g_folderPicker = PickFolder;

// Reads "Projects"; false when the value is missing, of another type, too short
// or unreadable.
bool ReadStoredProjects(HKEY key) {
    // This first query passes no buffer and only learns the type and the byte size.
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"Projects", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size < 2) {
        return false;
    }
    // size/2 rounds down, so one extra zeroed unit covers an odd byte count: 11 bytes gives 5+1 =
    // 6 units, or 12 bytes.
    std::vector<wchar_t> buffer(size / 2 + 1, L'\0');
    // read starts at the first size, so if the value grew between the two queries the second one
    // fails and nothing is decoded.
    DWORD read = size;
    if (RegQueryValueExW(key, L"Projects", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &read) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
        return false;
    }
    // An odd last byte is dropped: the walk covers whole units only.
    const size_t units = std::min<size_t>(read, size) / 2;
    // A leading empty string means an empty register; g_projects then stays as LoadProjectRegister
    // cleared it.
    if (units == 0 || buffer[0] == L'\0') return false;
    g_projects = DecodeProjectRegister(buffer.data(), units);
    return true;
}

void ReadWebsiteUrl(HKEY key) {
    wchar_t buffer[kWebsiteUrlBufferBytes / 2] = {};
    DWORD type = 0;
    DWORD size = kWebsiteUrlBufferBytes;
    if (RegQueryValueExW(key, L"WebsiteUrl", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || buffer[0] == L'\0') {
        return;
    }
    // size is the number of bytes written, terminator included; the find below stops at the first
    // U+0000, so neither the terminator nor anything after it is copied.
    const size_t units = std::min<size_t>(size / 2, kWebsiteUrlBufferBytes / 2);
    g_websiteUrl.assign(buffer, std::find(buffer, buffer + units, L'\0'));
}

void MarkOnlyLastRow() {
    // The index -1 applies to every row, so the whole selection is cleared before the new row is
    // marked.
    SendMessageW(g_projectList, LB_SETSEL, FALSE, -1);
    // The new entry is last in g_projects, and RefillProjectList has just added the rows in vector
    // order, so its row is size() - 1.
    SendMessageW(g_projectList, LB_SETSEL, TRUE, static_cast<LPARAM>(g_projects.size() - 1));
}

}  // namespace

void SetFolderPicker(FolderPickerFunction picker) { g_folderPicker = picker ? picker : PickFolder; }

// Clearing first means a missing key or an unreadable value leaves an empty register rather than
// stale entries.
void LoadProjectRegister() {
    g_projects.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    ReadStoredProjects(key);
    ReadWebsiteUrl(key);
    RegCloseKey(key);
}

void SaveProjectRegister() {
    HKEY key = nullptr;
    // Creates the key when it is absent; if that fails, nothing is written.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const std::wstring data = EncodeProjectRegister(g_projects);
    // The byte count includes the final extra terminator from EncodeProjectRegister, which
    // REG_MULTI_SZ needs.
    RegSetValueExW(key, L"Projects", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    RegCloseKey(key);
}

void SaveProjectRegisterIfChanged() {
    if (g_registerChanged) SaveProjectRegister();
}

std::wstring PickFolder(HWND owner) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog)))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // If the current options cannot be read, only the three required flags are set.
    if (FAILED(dialog->GetOptions(&options))) options = 0;
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    std::wstring folder;
    // Cancelling makes Show fail and leaves folder empty, which AddProject treats as nothing
    // picked.
    if (SUCCEEDED(dialog->Show(owner))) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR name = nullptr;
            // SIGDN_FILESYSPATH gives a plain file-system path; the string is allocated by the
            // shell and must be freed with CoTaskMemFree.
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
                folder = name;
                CoTaskMemFree(name);
            }
            item->Release();
        }
    }
    dialog->Release();
    return folder;
}

void AddProject(HWND console) {
    const std::wstring folder = g_folderPicker(console);
    if (folder.empty()) return;
    std::wstring command = GetWindowString(g_commandBox);
    // An empty command box falls back to the default command, entry 0.
    if (command.empty()) command = g_agentCommands[0];
    // The same folder with a different command is added as a separate entry; only an identical
    // pair is refused.
    if (FindSameProject(g_projects, folder, command) >= 0) {
        SetStatusText(console, AlreadyRegisteredStatusText(folder));
        return;
    }
    g_projects.push_back({folder, command});
    g_registerChanged = true;
    SaveProjectRegister();
    RefillProjectList();
    MarkOnlyLastRow();
    SetStatusText(console, AddedStatusText(folder, command));
}

void RemoveMarkedProjects(HWND console) {
    std::vector<int> marked = MarkedIndicesOrSay(console, kRemoveNothingMarkedText);
    if (marked.empty()) return;
    // From the bottom up, so erasing one row does not shift those still to go.
    std::sort(marked.rbegin(), marked.rend());
    for (int index : marked) {
        if (index >= 0 && static_cast<size_t>(index) < g_projects.size()) {
            g_projects.erase(g_projects.begin() + index);
        }
    }
    g_registerChanged = true;
    SaveProjectRegister();
    RefillProjectList();
    SetStatusText(console, RemovedStatusText(marked.size()));
}

void SetCommandOnMarked(HWND console) {
    const std::vector<int> marked = MarkedIndicesOrSay(console, kSetCmdNothingMarkedText);
    if (marked.empty()) return;
    const std::wstring text = GetWindowString(g_commandBox);
    if (text.empty()) {
        SetStatusText(console, kSetCmdEmptyCommandText);
        return;
    }
    for (int index : marked) {
        if (index >= 0 && static_cast<size_t>(index) < g_projects.size()) g_projects[index].command = text;
    }
    g_registerChanged = true;
    SaveProjectRegister();
    // The list is repainted rather than refilled, which keeps the current selection.
    InvalidateRect(g_projectList, nullptr, TRUE);
    SetStatusText(console, CommandSetStatusText(marked.size(), text));
}

void RefillProjectList() {
    // Row i shows g_projects[i] because rows are added in vector order; every marked-index lookup
    // relies on that.
    SendMessageW(g_projectList, LB_RESETCONTENT, 0, 0);
    for (const ProjectEntry& entry : g_projects) {
        SendMessageW(g_projectList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.path.c_str()));
    }
}

std::vector<int> GetMarkedIndices() {
    const LRESULT count = SendMessageW(g_projectList, LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return {};
    std::vector<int> marked(static_cast<size_t>(count));
    const LRESULT got = SendMessageW(g_projectList, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                     reinterpret_cast<LPARAM>(marked.data()));
    // LB_GETSELITEMS can return fewer items or a negative error, and an error leaves the vector
    // empty.
    marked.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return marked;
}

std::vector<int> MarkedIndicesOrSay(HWND console, const wchar_t* nothingMarkedText) {
    std::vector<int> marked = GetMarkedIndices();
    if (marked.empty()) SetStatusText(console, nothingMarkedText);
    return marked;
}

void SyncCommandFromSelection() {
    const std::vector<int> marked = GetMarkedIndices();
    // Copies the topmost marked project's command into the command box; nothing changes when no
    // valid row is marked.
    if (!marked.empty() && marked[0] >= 0 && static_cast<size_t>(marked[0]) < g_projects.size()) {
        SetWindowTextW(g_commandBox, g_projects[marked[0]].command.c_str());
    }
}
