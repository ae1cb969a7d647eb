// uninstall.exe run as its own process against a prepared installation in a
// sandbox folder: the desktop and the Start-menu folder are redirected into the
// sandbox for the run, the Uninstall entry and the settings key are prepared,
// and a neighbour of each is prepared too, which must survive. Runs only under
// Wine, whose prefix is private to the build tree.
#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_path.h"
#include "test_registry.h"
#include "uninstall/uninstall_rules.h"

namespace {

// The two redirected values are written here as REG_EXPAND_SZ; saved_ keeps what was here before
// so that TearDown can put it back.
constexpr wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// The shell's own record of the folders it resolved; the test never writes here, it only saves and
// restores the Desktop and Programs values around the run.
constexpr wchar_t kResolvedShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The Uninstall entry the uninstaller must remove; SetUp records install_ in it as
// InstallLocation.
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvex";
// The neighbour keys' names start with the same text as the real ones, and every test expects both
// neighbours to still exist afterwards.
constexpr wchar_t kNeighbourUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TorvexNeighbour";
constexpr wchar_t kSettingsKey[] = L"Software\\Torvex";
constexpr wchar_t kNeighbourSettingsKey[] = L"Software\\TorvexNeighbour";

// Putting the wide L"" next to the macro's string literal makes the whole literal a wide string.
std::wstring UninstallExePath() { return WindowsPathOfBuildFile(L"" UNINSTALL_EXE_PATH); }

// Returns an empty string when the folder cannot be resolved; CoTaskMemFree is called on every
// path because it accepts null.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    CoTaskMemFree(path);
    return result;
}

// True for a folder as well as a file.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Looks only under HKEY_CURRENT_USER, where every key of this test lives.
bool KeyExists(const wchar_t* subkey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The byte count includes the terminating null, e.g. "yes" is written as 8 bytes. The ASSERT
// leaves only this helper on failure, so the caller goes on.
void WriteString(const wchar_t* subkey, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// CREATE_ALWAYS overwrites any existing file; by default the content is the single byte "x".
void WriteFile(const std::wstring& path, const char* text = "x") {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ::WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
}

// Counts only the folder's direct entries, files and subfolders alike, without "." and "..". A
// missing folder counts as 0.
size_t EntryCount(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    size_t count = 0;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++count;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

// A message box of the uninstaller ("Torvex") whose text starts with `text`, once it shows.
HWND WaitForMessageBox(const std::wstring& text, DWORD timeoutMs) {
    // EnumWindows takes a plain function, so the lambda cannot capture: the wanted text and the
    // result travel together through the LPARAM.
    struct Search {
        const std::wstring* text;
        HWND found;
    } search = {&text, nullptr};
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Enumerates every top-level window again every 100 ms until one matches or the time runs out;
    // returns null on a time-out.
    while (!search.found && GetTickCount64() < deadline) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                // The title buffer only has to hold "Torvex". A longer title is cut to 63
                // characters, and the exact compare then fails.
                wchar_t className[64] = {}, title[64] = {}, body[1024] = {};
                GetClassNameW(window, className, 64);
                GetWindowTextW(window, title, 64);
                // 0xFFFF is the message box's text control.
                GetDlgItemTextW(window, 0xFFFF, body, 1024);
                // "#32770" is the dialog class that message boxes use. rfind(text, 0) == 0 is a
                // prefix test: a body of "Nothing was removed from C:\x" matches "Nothing was
                // removed".
                if (IsWindowVisible(window) && wcscmp(className, L"#32770") == 0 && wcscmp(title, L"Torvex") == 0 &&
                    std::wstring(body).rfind(*search->text, 0) == 0) {
                    search->found = window;
                    // Returning FALSE stops the enumeration at the first match.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(100);
    }
    return search.found;
}

// Tries done() before looking at the clock, so a condition that already holds returns true even
// with a zero time-out; otherwise it polls every 100 ms.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(100);
    }
    return true;
}

// A value as it was before the test, put back after it.
struct SavedValue {
    // Only the pointers are kept: callers pass the file's constants and string literals, which
    // outlive the object.
    SavedValue(const wchar_t* keyName, const wchar_t* valueName) : subkey(keyName), name(valueName) {}
    const wchar_t* subkey;
    const wchar_t* name;
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> data;

    // The first call only asks for the size and type. If the value is missing, existed stays
    // false, and Restore then deletes whatever the test wrote. RRF_NOEXPAND keeps REG_EXPAND_SZ
    // text unexpanded, so the original raw text is what gets restored.
    void Save() {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) !=
            ERROR_SUCCESS) {
            return;
        }
        data.resize(bytes);
        existed = RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &bytes) ==
                  ERROR_SUCCESS;
        // Trims the buffer to the byte count the second read reports.
        data.resize(bytes);
    }

    // If the key cannot be opened, nothing is changed.
    void Restore() const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        if (existed) {
            RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
        } else {
            RegDeleteValueW(key, name);
        }
        RegCloseKey(key);
    }
};

class UninstallRun : public testing::Test {
protected:
    void SetUp() override {
        // Runs are sandboxed only under Wine; elsewhere every test in this fixture is skipped
        // before anything is touched.
        if (!test_registry::RunningUnderWine()) GTEST_SKIP() << "runs only under Wine, in the build tree's private prefix";
        wchar_t temp[MAX_PATH + 1] = {};
        // GetTempPathW returns the length without the null and ends the path with a backslash, so
        // the sandbox name is appended directly.
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        // Drive C: is the prefix's own; Z: would be the machine's file system.
        if (length < 3 || (temp[0] != L'C' && temp[0] != L'c')) GTEST_SKIP() << "the temporary folder is not in the prefix";
        // The process id and tick count make the folder name unique, so a fresh CreateDirectoryW
        // does not fail on a leftover from an earlier run.
        sandbox_ = std::wstring(temp, length) + L"torvex-uninstall-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(GetTickCount64());
        install_ = sandbox_ + L"\\Apps\\Torvex";
        desktop_ = sandbox_ + L"\\Desktop";
        programs_ = sandbox_ + L"\\Programs";
        childTemp_ = sandbox_ + L"\\Temp";
        // Parents come before children because CreateDirectoryW makes one level only. Each folder
        // must be new, or the ASSERT fails.
        for (const std::wstring& folder : {sandbox_, sandbox_ + L"\\Apps", install_, desktop_, programs_,
                                           programs_ + L"\\Torvex", programs_ + L"\\Other", childTemp_}) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << folder;
        }
        RedirectShellFolders();
        // The uninstaller deletes what these name: never let them name the real ones.
        ASSERT_EQ(KnownFolder(FOLDERID_Desktop), desktop_) << "the desktop could not be redirected into the sandbox";
        ASSERT_EQ(KnownFolder(FOLDERID_Programs), programs_) << "the Start menu could not be redirected into the sandbox";

        // Each file the uninstaller's rules list is written as a one-byte file into the
        // installation.
        for (const wchar_t* name : kInstalledFiles) WriteFile(install_ + L"\\" + name);
        // The built uninstaller is copied into the installation, so the first run can start from
        // inside the folder it removes.
        ASSERT_TRUE(CopyFileW(UninstallExePath().c_str(), (install_ + L"\\uninstall.exe").c_str(), FALSE));
        // A file beside the installation folder that must survive its removal.
        WriteFile(sandbox_ + L"\\Apps\\keep.txt");
        WriteFile(programs_ + L"\\Torvex\\Torvex.lnk");
        WriteFile(programs_ + L"\\Torvex\\Uninstall Torvex.lnk");
        WriteFile(programs_ + L"\\Other\\Other.lnk");
        WriteFile(desktop_ + L"\\Torvex.lnk");
        WriteFile(desktop_ + L"\\Other.lnk");
        // The recorded location is what lets a later test prove a folder that no longer holds
        // Torvex.exe.
        WriteString(kUninstallKey, L"InstallLocation", install_);
        WriteString(kUninstallKey, L"DisplayName", L"Torvex");
        WriteString(kNeighbourUninstallKey, L"DisplayName", L"Neighbour");
        WriteString(kSettingsKey, L"WebsiteUrl", L"https://example.invalid/");
        WriteString(kNeighbourSettingsKey, L"Keep", L"yes");
    }

    // TearDown also runs after a skip in SetUp: redirected_ and an empty sandbox_ keep it from
    // touching shell folders or files that were never set up. Deleting a key that is not there
    // simply fails.
    void TearDown() override {
        RestoreShellFolders();
        for (const wchar_t* key : {kUninstallKey, kNeighbourUninstallKey, kSettingsKey, kNeighbourSettingsKey}) {
            RegDeleteTreeW(HKEY_CURRENT_USER, key);
        }
        if (!sandbox_.empty()) {
            // pFrom is a list that must end with two nulls; c_str() adds the second one after the
            // explicit L'\0'.
            std::wstring from = sandbox_ + L'\0';  // two terminators
            SHFILEOPSTRUCTW operation = {};
            operation.wFunc = FO_DELETE;
            operation.pFrom = from.c_str();
            // The whole sandbox tree is deleted with no dialogs at all; without FOF_ALLOWUNDO
            // nothing goes to the Recycle Bin.
            operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
            SHFileOperationW(&operation);
        }
    }

    // The shell reads "User Shell Folders" and keeps what it resolved in "Shell Folders".
    void RedirectShellFolders() {
        // All four values are saved before any write, so Restore returns the registry to its state
        // before the test.
        for (SavedValue& saved : saved_) saved.Save();
        // Set before the writes, so a write whose ASSERT fails part way is still undone in
        // TearDown.
        redirected_ = true;
        // Only "User Shell Folders" is written; REG_EXPAND_SZ is the type its values carry.
        for (const auto& [name, folder] : {std::pair{L"Desktop", desktop_}, std::pair{L"Programs", programs_}}) {
            WriteString(kShellFoldersKey, name, folder, REG_EXPAND_SZ);
        }
    }

    void RestoreShellFolders() {
        if (!redirected_) return;
        for (const SavedValue& saved : saved_) saved.Restore();
    }

    // Starts the program with the sandbox as its temporary folder; null when it could not start.
    HANDLE Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingFolder) {
        // Copies the parent's environment block, dropping every TEMP and TMP entry, and then adds
        // both pointing at childTemp_. The extra null ends the block. Whatever the child puts in
        // its temporary folder then lands where EntryCount can see it.
        std::wstring environment;
        const wchar_t* block = GetEnvironmentStringsW();
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            // The compare ignores case, so an entry spelt "Temp=" or "tmp=" is replaced as well.
            if (_wcsnicmp(entry, L"TEMP=", 5) == 0 || _wcsnicmp(entry, L"TMP=", 4) == 0) continue;
            environment.append(entry).push_back(L'\0');
        }
        // FreeEnvironmentStringsW takes a non-const pointer.
        FreeEnvironmentStringsW(const_cast<wchar_t*>(block));
        environment.append(L"TEMP=" + childTemp_).push_back(L'\0');
        environment.append(L"TMP=" + childTemp_).push_back(L'\0');
        environment.push_back(L'\0');

        // The exe path is quoted because the sandbox path may contain spaces. CreateProcessW may
        // write into the command line, so data() of a non-const string is passed.
        std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // CREATE_UNICODE_ENVIRONMENT is required because the block is built from wide strings. No
        // handles are inherited.
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            environment.data(), workingFolder.c_str(), &startup, &process)) {
            ADD_FAILURE() << "could not start " << testing::PrintToString(commandLine);
            return nullptr;
        }
        // Only the process handle is needed; the thread handle is closed at once so that it does
        // not leak.
        CloseHandle(process.hThread);
        return process.hProcess;
    }

    // Waits for the process and closes it; its exit code, or 12345 on a time-out.
    static DWORD Finish(HANDLE process) {
        // A process that never started gives the same 12345 as a time-out, so the caller's
        // exit-code check fails either way.
        if (!process) return 12345;
        DWORD exitCode = 12345;
        if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process, &exitCode);
        } else {
            // After a kill, 12345 is still returned, because exitCode was never read.
            TerminateProcess(process, 12345);
        }
        CloseHandle(process);
        return exitCode;
    }

    DWORD Run(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingFolder) {
        return Finish(Start(exe, arguments, workingFolder));
    }

    // True only when all five parts are gone; the quiet test polls it because removal can end
    // after the first process exits.
    bool InstallationRemoved() const {
        return !Exists(install_) && !Exists(programs_ + L"\\Torvex") && !Exists(desktop_ + L"\\Torvex.lnk") &&
               !KeyExists(kUninstallKey) && !KeyExists(kSettingsKey);
    }

    // label tells which case failed when several runs share one test.
    void ExpectInstallationUntouched(const std::string& label) const {
        for (const wchar_t* name : kInstalledFiles) EXPECT_TRUE(Exists(install_ + L"\\" + name)) << label << ": " << name;
        EXPECT_TRUE(Exists(programs_ + L"\\Torvex\\Torvex.lnk")) << label;
        EXPECT_TRUE(Exists(programs_ + L"\\Torvex\\Uninstall Torvex.lnk")) << label;
        EXPECT_TRUE(Exists(desktop_ + L"\\Torvex.lnk")) << label;
        EXPECT_TRUE(KeyExists(kUninstallKey)) << label;
        EXPECT_TRUE(KeyExists(kSettingsKey)) << label;
    }

    void ExpectNeighboursKept() const {
        EXPECT_TRUE(Exists(sandbox_ + L"\\Apps\\keep.txt"));
        EXPECT_TRUE(Exists(programs_ + L"\\Other\\Other.lnk"));
        EXPECT_TRUE(Exists(desktop_ + L"\\Other.lnk"));
        EXPECT_TRUE(KeyExists(kNeighbourUninstallKey));
        EXPECT_TRUE(KeyExists(kNeighbourSettingsKey));
    }

    std::wstring sandbox_, install_, desktop_, programs_, childTemp_;
    // Desktop and Programs are saved in both the configured and the resolved key.
    SavedValue saved_[4] = {SavedValue(kShellFoldersKey, L"Desktop"), SavedValue(kShellFoldersKey, L"Programs"),
                            SavedValue(kResolvedShellFoldersKey, L"Desktop"),
                            SavedValue(kResolvedShellFoldersKey, L"Programs")};
    bool redirected_ = false;
};

TEST_F(UninstallRun, QuietRunRemovesTheInstallationAndNothingElse) {
    // Started inside the install folder, the worst place for the removal run to stay.
    EXPECT_EQ(Run(install_ + L"\\uninstall.exe", L"/quiet", install_), static_cast<DWORD>(kExitDone));
    // Up to 30 s are allowed. On failure, the message prints each part's existence as 1 or 0.
    EXPECT_TRUE(WaitUntil([this] { return InstallationRemoved(); }, 30000))
        << "install folder " << Exists(install_) << ", Start-menu folder " << Exists(programs_ + L"\\Torvex")
        << ", desktop shortcut " << Exists(desktop_ + L"\\Torvex.lnk") << ", Uninstall entry "
        << KeyExists(kUninstallKey) << ", settings key " << KeyExists(kSettingsKey);
    // Checked only after the removal is complete, so a late deletion of a neighbour would still be
    // caught.
    ExpectNeighboursKept();
    // The temporary copy and its private folder go a moment after the removal run ends.
    EXPECT_TRUE(WaitUntil([this] { return EntryCount(childTemp_) == 0; }, 20000))
        << EntryCount(childTemp_) << " entries left in the temporary folder";
}

TEST_F(UninstallRun, RefusesEveryFolderThatIsNotTheInstallation) {
    // A sibling of the installation under Apps, holding a user's file and its own copy of the
    // uninstaller.
    const std::wstring elsewhere = sandbox_ + L"\\Apps\\Downloads";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    WriteFile(elsewhere + L"\\report.docx");
    ASSERT_TRUE(CopyFileW(UninstallExePath().c_str(), (elsewhere + L"\\uninstall.exe").c_str(), FALSE));
    wchar_t profile[MAX_PATH] = {};
    // The user's profile folder is one of the refused targets, so the test stops if it cannot be
    // read.
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);

    // The built exe is started directly with --from-temp, as a removal run would be, so the folder
    // argument alone decides.
    const std::wstring built = UninstallExePath();
    const struct {
        std::wstring exe;
        std::wstring arguments;
        std::wstring workingFolder;
    } cases[] = {
        // A first run from a folder that is no installation, though the Uninstall entry exists.
        {elsewhere + L"\\uninstall.exe", L"/quiet", elsewhere},
        // Removal runs given a folder that must not be removed.
        {built, L"--from-temp \"" + elsewhere + L"\" /quiet", sandbox_},
        {built, L"--from-temp . /quiet", install_},
        {built, L"--from-temp Apps\\Torvex /quiet", sandbox_},
        {built, L"--from-temp C: /quiet", install_},
        {built, L"--from-temp C:\\ /quiet", sandbox_},
        {built, L"--from-temp \"" + std::wstring(profile) + L"\" /quiet", sandbox_},
        {built, L"--from-temp \"" + desktop_ + L"\" /quiet", sandbox_},
    };
    // Every case must exit with kExitRefused and leave the installation, the user's files and the
    // child's temporary folder exactly as they were; a single run that removes anything spoils the
    // cases after it.
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.arguments);
        EXPECT_EQ(Run(c.exe, c.arguments, c.workingFolder), static_cast<DWORD>(kExitRefused)) << label;
        ExpectInstallationUntouched(label);
        EXPECT_TRUE(Exists(elsewhere + L"\\report.docx")) << label;
        EXPECT_TRUE(Exists(elsewhere + L"\\uninstall.exe")) << label;
        EXPECT_EQ(EntryCount(childTemp_), 0u) << label;
    }
    ExpectNeighboursKept();
}

TEST_F(UninstallRun, AFolderWithOtherFilesIsKeptAndReported) {
    // A file that kInstalledFiles does not list, so the folder cannot go.
    WriteFile(install_ + L"\\notes.txt");
    // Expects kExitFolderKept: the listed files, keys and shortcuts go, while notes.txt and its
    // folder stay.
    EXPECT_EQ(Run(UninstallExePath(), L"--from-temp \"" + install_ + L"\" /quiet", sandbox_),
              static_cast<DWORD>(kExitFolderKept));
    for (const wchar_t* name : kInstalledFiles) EXPECT_FALSE(Exists(install_ + L"\\" + name)) << name;
    EXPECT_TRUE(Exists(install_ + L"\\notes.txt"));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(KeyExists(kSettingsKey));
    EXPECT_FALSE(Exists(programs_ + L"\\Torvex"));
    EXPECT_FALSE(Exists(desktop_ + L"\\Torvex.lnk"));
    ExpectNeighboursKept();
}

TEST_F(UninstallRun, TheRecordedInstallLocationProvesAFolderWithoutTorvexExe) {
    // Without Torvex.exe, only the InstallLocation that SetUp recorded can show the folder is the
    // installation.
    ASSERT_TRUE(DeleteFileW((install_ + L"\\Torvex.exe").c_str()));
    // Here /quiet comes before --from-temp, so the options are also tried in the other order.
    EXPECT_EQ(Run(UninstallExePath(), L"/quiet --from-temp \"" + install_ + L"\"", sandbox_), static_cast<DWORD>(kExitDone));
    // Checked once, right after the exit, with no polling.
    EXPECT_TRUE(InstallationRemoved());
    ExpectNeighboursKept();
}

TEST_F(UninstallRun, AFileInUseIsReportedAndKeepsItsFolder) {
    // Sharing read access only, so any attempt to delete the file fails while this handle is open.
    const HANDLE held = CreateFileW((install_ + L"\\Torvex.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The dash spelling -quiet must work like /quiet, or the run would wait for an answer until
    // the 60 s time-out.
    EXPECT_EQ(Run(UninstallExePath(), L"--from-temp \"" + install_ + L"\" -quiet", sandbox_),
              static_cast<DWORD>(kExitIncomplete));
    // The file is released before the checks, so TearDown can delete the sandbox.
    CloseHandle(held);
    EXPECT_TRUE(Exists(install_ + L"\\Torvex.exe"));
    // The other files are still removed, even though Torvex.exe could not be.
    EXPECT_FALSE(Exists(install_ + L"\\install-statusline.ps1"));
    EXPECT_FALSE(KeyExists(kSettingsKey));
    ExpectNeighboursKept();
}

TEST_F(UninstallRun, WithoutAFolderOnlyShortcutsAndKeysGo) {
    // --from-temp with no folder after it: shortcuts and keys go, the files stay.
    EXPECT_EQ(Run(UninstallExePath(), L"/quiet --from-temp", sandbox_), static_cast<DWORD>(kExitDone));
    EXPECT_FALSE(Exists(programs_ + L"\\Torvex"));
    EXPECT_FALSE(Exists(desktop_ + L"\\Torvex.lnk"));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(KeyExists(kSettingsKey));
    for (const wchar_t* name : kInstalledFiles) EXPECT_TRUE(Exists(install_ + L"\\" + name)) << name;
    ExpectNeighboursKept();
}

TEST_F(UninstallRun, AnsweringNoChangesNothing) {
    // With no arguments, the run is not quiet and asks first.
    const HANDLE first = Start(install_ + L"\\uninstall.exe", L"", install_);
    const HWND box = WaitForMessageBox(L"Remove Torvex and all of its shortcuts?", 30000);
    ASSERT_NE(box, nullptr);
    // No is the default button, so Enter cannot remove anything by accident.
    const HWND no = GetDlgItem(box, IDNO);
    ASSERT_NE(no, nullptr);
    // BS_TYPEMASK isolates the button type from the other style bits.
    EXPECT_EQ(GetWindowLongW(no, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    SendMessageW(no, BM_CLICK, 0, 0);
    // Finish waits for the process to end after No was pressed.
    EXPECT_EQ(Finish(first), static_cast<DWORD>(kExitCancelled));
    ExpectInstallationUntouched("answered No");
    // After a No, no temporary copy is left behind.
    EXPECT_EQ(EntryCount(childTemp_), 0u);
}

TEST_F(UninstallRun, AnsweringYesRemovesEverythingAndSaysSo) {
    const HANDLE first = Start(install_ + L"\\uninstall.exe", L"", install_);
    const HWND box = WaitForMessageBox(L"Remove Torvex and all of its shortcuts?", 30000);
    ASSERT_NE(box, nullptr);
    SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    // The first process exits before the final message; the message that follows comes from the
    // copy.
    EXPECT_EQ(Finish(first), static_cast<DWORD>(kExitDone));
    const HWND done = WaitForMessageBox(L"Torvex has been uninstalled.", 30000);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(InstallationRemoved());
    ExpectNeighboursKept();
    // The copy waits for its message to be closed before it hands itself to cmd.exe.
    EXPECT_EQ(EntryCount(childTemp_), 1u);
    // PostMessageW, because sending to the other process's box would block this thread until the
    // box handled it.
    PostMessageW(done, WM_COMMAND, IDOK, 0);
    // The copy and its folder go only after its message is closed.
    EXPECT_TRUE(WaitUntil([this] { return EntryCount(childTemp_) == 0; }, 20000));
}

TEST_F(UninstallRun, ARefusalIsExplainedWhenNotQuiet) {
    const std::wstring elsewhere = sandbox_ + L"\\Apps\\Downloads";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(UninstallExePath().c_str(), (elsewhere + L"\\uninstall.exe").c_str(), FALSE));
    // No arguments, started from a folder that is no installation.
    const HANDLE first = Start(elsewhere + L"\\uninstall.exe", L"", elsewhere);
    const HWND box = WaitForMessageBox(L"Nothing was removed", 30000);
    ASSERT_NE(box, nullptr);
    wchar_t body[1024] = {};
    // The message must name the refused folder.
    GetDlgItemTextW(box, 0xFFFF, body, 1024);
    EXPECT_NE(std::wstring(body).find(elsewhere), std::wstring::npos) << testing::PrintToString(std::wstring(body));
    // Closing the box lets the refused run end, with kExitRefused.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Finish(first), static_cast<DWORD>(kExitRefused));
    ExpectInstallationUntouched("refused");
}

}  // namespace
