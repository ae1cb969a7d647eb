// The uninstaller's decisions that need no Windows: its command line, path
// normalisation, the rule that proves a folder is an installation, and the
// command lines it starts. The Windows side gathers the facts and acts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Exit codes: what a quiet caller learns about the run.
enum UninstallExit : int {
    kExitDone = 0,            // everything removed (first run: the removal run started)
    kExitCancelled = 1,       // the user answered No; nothing changed
    kExitRefused = 2,         // the folder is not a proven installation; nothing deleted
    kExitNotStarted = 3,      // the first run could not read its path, copy itself or start the copy
    kExitIncomplete = 4,      // something could not be removed (a file in use, a key, a shortcut)
    kExitFolderKept = 5,      // all of Torvex removed, but the folder holds other files and was kept
};

struct UninstallArgs {
    bool quiet = false;
    bool fromTemp = false;     // removal run
    std::wstring folder;       // the argument after "--from-temp", possibly empty
};

// The arguments after the program path, each compared whole and case-sensitively.
UninstallArgs ParseUninstallArgs(const std::vector<std::wstring>& args);

// The text before the last '\' or '/', without it; empty when there is none.
std::wstring ParentFolder(std::wstring_view path);

// The text after the last '\' or '/'.
std::wstring LeafName(std::wstring_view path);

// An absolute path made canonical the way Windows reads it: '/' becomes '\',
// repeated separators and "." collapse, ".." removes a segment, no trailing
// separator except after a drive ("C:\"). "\\?\C:\x" and "\\?\UNC\s\h" are
// accepted. False for relative, drive-relative ("C:", "C:x"), rooted ("\x") and
// device paths, for ".." above the root, for characters a file name cannot hold
// and for a segment ending in a dot or a space (which Windows would trim, so
// the text would name another folder than it says).
bool NormaliseFolderPath(std::wstring_view path, std::wstring& out, bool* isRoot = nullptr);

// Upper-cases for comparing paths; ASCII only unless the caller gives better.
using PathFold = std::wstring (*)(std::wstring_view);
std::wstring FoldAscii(std::wstring_view text);

enum class FolderVerdict {
    Installation,      // safe to remove
    NoFolder,          // empty
    NotAbsolute,       // relative, a bare drive, or not a valid path
    DriveRoot,         // a drive's or a share's root
    KnownFolder,       // a known folder or a folder above one
    NotInstallation,   // neither the recorded install location nor holding Torvex.exe
};

struct FolderFacts {
    std::wstring folder;                   // as given
    std::vector<std::wstring> knownFolders; // profile, Desktop, Program Files, ...; empty ones ignored
    std::wstring installLocation;          // InstallLocation of the Uninstall entry, or empty
    bool holdsMainProgram = false;         // Torvex.exe is a file in the normalised folder
    PathFold fold = FoldAscii;
};

// Decides whether the folder may be removed; `normalised` receives the folder
// to act on when it can be normalised.
FolderVerdict CheckInstallFolder(const FolderFacts& facts, std::wstring* normalised = nullptr);

const wchar_t* FolderVerdictText(FolderVerdict verdict);

// The files an installation holds, deleted one by one before the folder.
inline constexpr const wchar_t* kInstalledFiles[] = {L"Torvex.exe", L"uninstall.exe", L"install-statusline.ps1"};
inline constexpr const wchar_t* kMainProgramFile = L"Torvex.exe";
inline constexpr const wchar_t* kCopyFileName = L"uninstall.exe";

// The private folder for the temporary copy: "TorvexUninstall-" and 8 hex digits.
std::wstring TemporaryFolderName(std::uint32_t number);

// True when `ownPath` is a temporary copy made by a first run: a file directly
// in a folder named by TemporaryFolderName that lies directly in `tempFolder`.
bool IsTemporaryCopyPath(std::wstring_view ownPath, std::wstring_view tempFolder, PathFold fold = FoldAscii);

// Parameters of the removal run: --from-temp "folder" [/quiet]. The folder
// is normalised, so it never ends in a separator that would escape the quote.
std::wstring RelaunchParameters(std::wstring_view folder, bool quiet);

// Parameters for cmd.exe, started in the temporary folder, that delete the
// copy about a second later and then its empty private folder. False when the
// path holds a character cmd.exe would read, or the folder name is not ours.
bool SelfDeleteParameters(std::wstring_view copyPath, std::wstring_view folderName, std::wstring& out);
