// Command lines and status texts of the launcher, without <windows.h>.
#pragma once
#include <string>
#include <string_view>

// Doubles every character PowerShell reads as a single quote inside a
// single-quoted string: U+0027 and the typographic U+2018, U+2019, U+201A, U+201B.
std::wstring EscapePowerShellSingleQuotes(std::wstring_view text);

// One argument quoted for the Windows command-line rules (CommandLineToArgvW and
// the C runtime's): a double quote becomes \", and backslashes before a double
// quote or before the closing quote are doubled; other backslashes stay single.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);

// Parameters of an external agent window: move into the folder, run the command.
// The -Command text is one quoted argument, so PowerShell receives the command
// exactly as typed, quotes and trailing backslashes included.
std::wstring ExternalSessionParameters(std::wstring_view folder, std::wstring_view command);
// Parameters that run the statusline installer script.
std::wstring StatuslineInstallerParameters(std::wstring_view scriptPath);

// The folder part of a full file path: the text before the last '\' or '/', or
// "." when there is none or the path is empty.
std::wstring DirectoryOfPath(std::wstring_view path);

constexpr const wchar_t* kInstallerScriptName = L"install-statusline.ps1";
constexpr const wchar_t* kLaunchNothingMarkedText = L"Mark one or more projects in the list first.";
constexpr const wchar_t* kWorkbenchNothingMarkedText = L"Mark a project to open in the Workbench.";
constexpr const wchar_t* kOpenFolderNothingMarkedText = L"Mark a project to open.";
constexpr const wchar_t* kInstallerMissingText = L"install-statusline.ps1 not found next to the app.";
constexpr const wchar_t* kInstallerLaunchedText = L"Statusline installer launched.";
constexpr const wchar_t* kInstallerFailedText = L"Could not start the statusline installer.";
std::wstring WorkbenchLaunchedText(int count);
std::wstring ExternalLaunchedText(int count);
std::wstring OpeningWebsiteText(std::wstring_view url);
std::wstring WebsiteFailedText(std::wstring_view url);
std::wstring FolderMissingText(std::wstring_view path);
std::wstring OpenFolderFailedText(std::wstring_view path);
