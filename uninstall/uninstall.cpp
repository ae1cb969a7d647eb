// uninstall.exe: removes Torvex for the current user. The first run confirms,
// copies itself into a private temporary folder and starts that copy with
// "--from-temp"; the copy removes the shortcuts, the two registry keys and the
// installation folder, then has cmd.exe delete it once it has ended.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "uninstall/uninstall_rules.h"

namespace {

// Shown as the title of every message box, both the ones sent through Message and the yes/no
// question in RunFirst.
constexpr wchar_t kCaption[] = L"Torvex";
// Both keys live under HKEY_CURRENT_USER; this one also holds the InstallLocation value that
// ReadInstallLocation hands to the folder check, and RunUninstall deletes both.
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvex";
constexpr wchar_t kSettingsKey[] = L"Software\\Torvex";
// The leading backslash lets these names be appended straight to the known-folder paths in
// RemoveShortcuts.
constexpr wchar_t kStartMenuFolderName[] = L"\\Torvex";
constexpr wchar_t kDesktopShortcutName[] = L"\\Torvex.lnk";
// Long enough for the first run to end once it has started the copy.
constexpr DWORD kFirstRunWaitMs = 15000;

// What the removal run could not remove, one line per item for the final message.
struct RemovalReport {
    // One entry per item that is still there, written as "path (reason)"; a non-empty list turns
    // the result into kExitIncomplete.
    std::vector<std::wstring> failures;
    bool folderKept = false;  // holds files Torvex did not install
    // Set only together with folderKept, and named in the final message.
    std::wstring folder;
};

// In quiet mode no box appears and 0 comes back, so a caller cannot read a choice from it;
// RunFirst calls MessageBoxW itself for the yes/no question.
int Message(bool quiet, const std::wstring& text, UINT style) {
    if (quiet) return 0;
    return MessageBoxW(nullptr, text.c_str(), kCaption, style);
}

// The reason is the system's message text, or "error N" when FormatMessageW finds none. Trailing
// CR, LF, spaces and full stops are dropped so it reads well inside parentheses: "Access is
// denied.\r\n" becomes "Access is denied".
std::wstring ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

// An uppercased copy, so that paths compare without regard to case. It is passed to the rule
// checks as their fold, and an empty view comes back empty.
std::wstring FoldWindows(std::wstring_view text) {
    std::wstring folded(text);
    if (!folded.empty()) CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

// The running program's path, whole: a path cut at the buffer's end would name another file.
std::wstring OwnPath() {
    // GetModuleFileNameW fills the whole buffer when the path is cut, so a length equal to the
    // size means try again with a larger buffer. The size doubles from 260 up to 33280, then the
    // function gives up with an empty path.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

// GetTempPathW returns the size it needs when the buffer is too small, so one more call is made at
// that size. The result is empty when it still does not fit or cannot be normalised, and callers
// then skip the temporary copy.
std::wstring TempFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (length > path.size()) {
        path.resize(length);
        length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    }
    if (length == 0 || length > path.size()) return std::wstring();
    path.resize(length);
    std::wstring normalised;
    return NormaliseFolderPath(path, normalised) ? normalised : std::wstring();
}

// cmd.exe is later started by its full path in this folder rather than found through a search. A
// folder that does not fit in MAX_PATH gives an empty string.
std::wstring SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring GetKnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::wstring result;
    // The path is freed whether or not the call succeeded; CoTaskMemFree accepts null.
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    CoTaskMemFree(path);
    return result;
}

// Folders that an installation can never be, nor lie above.
std::vector<std::wstring> ProtectedFolders() {
    static const KNOWNFOLDERID* const ids[] = {
        &FOLDERID_Profile, &FOLDERID_UserProfiles, &FOLDERID_Public, &FOLDERID_Desktop, &FOLDERID_Documents,
        &FOLDERID_Downloads, &FOLDERID_Music, &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_LocalAppData,
        &FOLDERID_RoamingAppData, &FOLDERID_UserProgramFiles, &FOLDERID_Programs, &FOLDERID_StartMenu,
        &FOLDERID_CommonPrograms, &FOLDERID_ProgramData, &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
        &FOLDERID_ProgramFilesCommon, &FOLDERID_Windows, &FOLDERID_System,
    };
    std::vector<std::wstring> folders;
    // A folder that does not resolve is pushed as an empty string. The temporary and system
    // folders are added after the known ones.
    for (const KNOWNFOLDERID* id : ids) folders.push_back(GetKnownFolder(*id));
    folders.push_back(TempFolder());
    folders.push_back(SystemFolder());
    return folders;
}

std::wstring ReadInstallLocation() {
    // An expandable value may grow between the two calls; ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD bytes = 0;
        // The first call only asks for the size. A missing value, or one shorter than a single
        // character, means there is no recorded location.
        if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr,
                         &bytes) != ERROR_SUCCESS ||
            bytes < sizeof(wchar_t)) {
            return std::wstring();
        }
        std::wstring value(bytes / sizeof(wchar_t), L'\0');
        const LSTATUS status =
            RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
        // The value grew since it was sized; it is measured again, up to three attempts in all.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::wstring();
        // Cuts at the first null, dropping the terminator that RegGetValueW counts in bytes.
        value.resize(wcsnlen(value.c_str(), value.size()));
        return value;
    }
    return std::wstring();
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Either code means the item is already gone, so nothing is recorded as a failure.
bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Proves the folder is the installation; on success `normalised` is the folder to remove.
FolderVerdict CheckFolder(const std::wstring& folder, std::wstring& normalised) {
    FolderFacts facts;
    facts.folder = folder;
    facts.knownFolders = ProtectedFolders();
    facts.installLocation = ReadInstallLocation();
    facts.fold = FoldWindows;
    std::wstring candidate;
    // holdsMainProgram is set only when the folder normalises; otherwise it keeps its default.
    if (NormaliseFolderPath(folder, candidate)) facts.holdsMainProgram = IsFile(candidate + L"\\" + kMainProgramFile);
    return CheckInstallFolder(facts, &normalised);
}

void ReportRefusal(bool quiet, const std::wstring& folder, FolderVerdict verdict) {
    // The folder is shown as it was given, before any normalising.
    Message(quiet,
            L"Nothing was removed: this folder is not a Torvex installation that can be removed safely (" +
                std::wstring(FolderVerdictText(verdict)) + L").\n\n" + folder,
            MB_OK | MB_ICONERROR);
}

void DeleteOneFile(const std::wstring& path, RemovalReport& report) {
    // A file that is already missing counts as removed.
    if (DeleteFileW(path.c_str())) return;
    const DWORD error = GetLastError();
    if (!IsMissing(error)) report.failures.push_back(path + L" (" + ErrorText(error) + L")");
}

// Removes a folder that should now be empty; anything left is reported.
void RemoveEmptiedFolder(const std::wstring& path, RemovalReport& report, bool othersKeepIt) {
    if (RemoveDirectoryW(path.c_str())) return;
    const DWORD error = GetLastError();
    if (IsMissing(error)) return;
    // othersKeepIt means every installed file went, so whatever remains is someone else's: the
    // folder is kept without being counted as a failure.
    if (error == ERROR_DIR_NOT_EMPTY && othersKeepIt) {
        report.folderKept = true;
        report.folder = path;
        return;
    }
    report.failures.push_back(path + L" (" + ErrorText(error) + L")");
}

// The Start-menu folder holds only shortcuts: each file in it goes, then the
// folder. A linked folder is unlinked, never entered.
void RemoveStartMenuFolder(const std::wstring& folder, RemovalReport& report) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // This also skips "." and "..". A real subfolder stays, so the folder ends
                // non-empty and is reported, because othersKeepIt is false here.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                const std::wstring path = folder + L"\\" + found.cFileName;
                // The read-only flag is cleared first because DeleteFileW refuses read-only files.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteOneFile(path, report);
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
    }
    RemoveEmptiedFolder(folder, report, false);
}

void RemoveShortcuts(RemovalReport& report) {
    const std::wstring programs = GetKnownFolder(FOLDERID_Programs);
    // A known folder that does not resolve is skipped without any report.
    if (!programs.empty()) RemoveStartMenuFolder(programs + kStartMenuFolderName, report);
    const std::wstring desktop = GetKnownFolder(FOLDERID_Desktop);
    if (!desktop.empty()) DeleteOneFile(desktop + kDesktopShortcutName, report);
}

void DeleteKey(const wchar_t* subkey, RemovalReport& report) {
    // A key that is already absent is not a failure. The LSTATUS is a system error code, so
    // ErrorText can describe it.
    const LSTATUS status = RegDeleteKeyW(HKEY_CURRENT_USER, subkey);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        report.failures.push_back(L"HKEY_CURRENT_USER\\" + std::wstring(subkey) + L" (" + ErrorText(status) + L")");
    }
}

// The installed files one by one, then the folder only when nothing else is in it.
void RemoveInstallFolder(const std::wstring& folder, RemovalReport& report) {
    if (!Exists(folder)) return;
    // Failures from the shortcut and key steps are left out of the count. For example, with one
    // key failure before, size 1, and every file deleted, the count is still 1, so the folder may
    // be kept as someone else's.
    const size_t failuresBefore = report.failures.size();
    for (const wchar_t* name : kInstalledFiles) {
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // Only plain files are deleted; a directory that carries an installed name is left alone.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteOneFile(path, report);
    }
    RemoveEmptiedFolder(folder, report, report.failures.size() == failuresBefore);
}

// The first run is the uninstaller in the folder being removed: its file
// stays in use until it ends, so wait for it (bounded).
void WaitForFirstRun(const std::wstring& folder) {
    const DWORD self = GetCurrentProcessId();
    DWORD parentId = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    // The snapshot is searched for this process's entry to learn its parent's id; 0 means none was
    // found, and then there is no wait.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parentId = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    if (parentId == 0) return;

    // SYNCHRONIZE allows the wait below; the limited query right covers the times and the image
    // name.
    const HANDLE parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
    if (!parent) return;  // already gone
    // A process started after this one only reuses the parent's number.
    FILETIME parentCreated, ownCreated, unused1, unused2, unused3;
    // If either time cannot be read, older is false and there is no wait.
    const bool older = GetProcessTimes(parent, &parentCreated, &unused1, &unused2, &unused3) &&
                       GetProcessTimes(GetCurrentProcess(), &ownCreated, &unused1, &unused2, &unused3) &&
                       CompareFileTime(&parentCreated, &ownCreated) <= 0;
    // 32768 characters hold the longest path Windows allows.
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (older && QueryFullProcessImageNameW(parent, 0, image.data(), &length)) {
        image.resize(length);
        std::wstring imageFolder;
        // Only a parent whose program lies in the folder being removed is waited for, compared
        // after normalising and folding case. The wait is bounded, and removal goes on whether or
        // not the parent ended.
        if (NormaliseFolderPath(ParentFolder(image), imageFolder) && FoldWindows(imageFolder) == FoldWindows(folder)) {
            WaitForSingleObject(parent, kFirstRunWaitMs);
        }
    }
    CloseHandle(parent);
}

bool StartProgram(const std::wstring& file, const std::wstring& parameters, const std::wstring& directory, int show) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // NOASYNC makes the launch finish before the call returns, which matters because the first run
    // exits right after. NO_UI turns failures into a false result with GetLastError set, instead
    // of a dialog.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = show;
    return ShellExecuteExW(&info) != FALSE;
}

// Hands the deletion of this temporary copy and its private folder to cmd.exe.
bool StartSelfDelete(const std::wstring& ownPath, const std::wstring& tempFolder) {
    const std::wstring copyFolder = ParentFolder(ownPath);
    std::wstring parameters;
    const std::wstring system = SystemFolder();
    if (system.empty() || !SelfDeleteParameters(ownPath, LeafName(copyFolder), parameters)) return false;
    // cmd.exe starts in the temporary folder, not in the copy's folder, because a folder that is
    // some process's current directory cannot be deleted.
    return StartProgram(system + L"\\cmd.exe", parameters, tempFolder, SW_HIDE);
}

// The removal run's work.
int RunUninstall(const std::wstring& givenFolder, bool quiet) {
    const std::wstring ownPath = OwnPath();
    const std::wstring tempFolder = TempFolder();
    // Only a copy made by a first run deletes itself; a removal run started by
    // hand from anywhere else leaves its file alone.
    const bool temporaryCopy = !ownPath.empty() && !tempFolder.empty() &&
                               IsTemporaryCopyPath(ownPath, tempFolder, FoldWindows);

    std::wstring folder;
    int result = kExitDone;
    RemovalReport report;
    // With no folder given, nothing is checked, folder stays empty, and only the shortcuts and
    // keys are removed.
    if (!givenFolder.empty()) {
        std::wstring normalised;
        // The wait comes before the check and the removal, while the first run may still hold its
        // file in that folder.
        if (NormaliseFolderPath(givenFolder, normalised)) WaitForFirstRun(normalised);
        const FolderVerdict verdict = CheckFolder(givenFolder, folder);
        if (verdict != FolderVerdict::Installation) {
            ReportRefusal(quiet, givenFolder, verdict);
            result = kExitRefused;
        }
    }

    if (result == kExitDone) {
        RemoveShortcuts(report);
        DeleteKey(kUninstallKey, report);
        DeleteKey(kSettingsKey, report);
        if (!folder.empty()) RemoveInstallFolder(folder, report);

        // Failures win over a kept folder when choosing the message and the exit code.
        if (!report.failures.empty()) {
            std::wstring text = L"Torvex could not be removed completely. These items are still there:\n";
            for (const std::wstring& failure : report.failures) text += L"\n" + failure;
            Message(quiet, text, MB_OK | MB_ICONWARNING);
            result = kExitIncomplete;
        } else if (report.folderKept) {
            Message(quiet,
                    L"Torvex has been uninstalled.\n\nThe folder " + report.folder +
                        L" was kept because it holds files that Torvex did not install.",
                    MB_OK | MB_ICONINFORMATION);
            result = kExitFolderKept;
        } else {
            Message(quiet, L"Torvex has been uninstalled.", MB_OK | MB_ICONINFORMATION);
        }
    }

    // A temporary copy arranges its own deletion even after a refusal. A failure to start it only
    // downgrades a clean result.
    if (temporaryCopy && !StartSelfDelete(ownPath, tempFolder) && result == kExitDone) result = kExitIncomplete;
    return result;
}

// Makes a fresh folder of our own in the temporary folder and copies this
// program into it without overwriting anything; the copy's path, or empty.
std::wstring MakeTemporaryCopy(const std::wstring& ownPath, const std::wstring& tempFolder) {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    // The performance counter and the process id seed the name, so runs close together seldom
    // collide.
    const std::uint32_t seed = static_cast<std::uint32_t>(counter.QuadPart) ^ (GetCurrentProcessId() << 16);
    for (std::uint32_t attempt = 0; attempt < 100; ++attempt) {
        // Each attempt shifts the seed by a fixed step, wrapping in 32 bits, for up to 100 names.
        const std::wstring folder = tempFolder + L"\\" + TemporaryFolderName(seed + attempt * 2654435761u);
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            // A name already taken moves on to the next attempt; any other error ends the search
            // with an empty result.
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return std::wstring();
        }
        const std::wstring copy = folder + L"\\" + kCopyFileName;
        // TRUE refuses to overwrite. On failure the folder made just above is removed again.
        if (CopyFileW(ownPath.c_str(), copy.c_str(), TRUE)) return copy;
        RemoveDirectoryW(folder.c_str());
        return std::wstring();
    }
    return std::wstring();
}

int RunFirst(bool quiet) {
    const std::wstring ownPath = OwnPath();
    if (ownPath.empty()) {
        Message(quiet, L"Torvex could not be uninstalled: the uninstaller cannot read its own path.", MB_OK | MB_ICONERROR);
        return kExitNotStarted;
    }
    const std::wstring ownFolder = ParentFolder(ownPath);
    std::wstring folder;
    // The installation is checked before the user is asked anything, so a refusal never shows the
    // question.
    const FolderVerdict verdict = CheckFolder(ownFolder, folder);
    if (verdict != FolderVerdict::Installation) {
        ReportRefusal(quiet, ownFolder, verdict);
        return kExitRefused;
    }

    // A quiet run skips the question and goes straight on.
    if (!quiet && MessageBoxW(nullptr, L"Remove Torvex and all of its shortcuts?", kCaption,
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return kExitCancelled;
    }

    const std::wstring tempFolder = TempFolder();
    const std::wstring copy = tempFolder.empty() ? std::wstring() : MakeTemporaryCopy(ownPath, tempFolder);
    if (copy.empty()) {
        Message(quiet, L"Torvex could not be uninstalled: the uninstaller could not copy itself to the temporary folder.",
                MB_OK | MB_ICONERROR);
        return kExitNotStarted;
    }
    // The copy runs in its own folder, so the install folder is not held as its current directory.
    if (!StartProgram(copy, RelaunchParameters(folder, quiet), ParentFolder(copy), quiet ? SW_HIDE : SW_SHOWNORMAL)) {
        // The error is read first because the cleanup calls below would overwrite it.
        const DWORD error = GetLastError();
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(ParentFolder(copy).c_str());
        Message(quiet, L"Torvex could not be uninstalled: the uninstaller could not start its temporary copy (" +
                           ErrorText(error) + L").",
                MB_OK | MB_ICONERROR);
        return kExitNotStarted;
    }
    // kExitDone here means only that the copy started; what was removed is reported by the copy's
    // own exit code.
    return kExitDone;
}

std::vector<std::wstring> CommandLineArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return args;
    // argv[0], the program's own name, is skipped.
    for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A single-threaded apartment is set up for the shell calls, ShellExecuteExW and
    // SHGetKnownFolderPath.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const UninstallArgs args = ParseUninstallArgs(CommandLineArguments());
    // Only a run started with "--from-temp" removes anything; otherwise the run checks, asks and
    // starts the copy.
    const int result = args.fromTemp ? RunUninstall(args.folder, args.quiet) : RunFirst(args.quiet);
    CoUninitialize();
    return result;
}
