// The project register's stored form and the console's texts, without <windows.h>.
// Strings are UTF-16 on Windows; the walk treats each wchar_t as one unit, so the
// same code runs in the native tests.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ProjectEntry {
    std::wstring path;     // as the folder picker returned it
    std::wstring command;  // the command line a launch runs in that folder
};

constexpr int kAgentCommandCount = 6;
// The predefined agent command lines; entry 0 is the default command.
extern const wchar_t* const g_agentCommands[kAgentCommandCount];

// Separates path and command inside one stored string.
constexpr wchar_t kRegisterFieldSeparator = L'\x1F';

// The REG_MULTI_SZ units for the register: per entry path, U+001F, command,
// U+0000; then one more U+0000. An empty register is the single unit U+0000.
std::wstring EncodeProjectRegister(const std::vector<ProjectEntry>& projects);

// Walks stored units: each string runs to its U+0000 or to the end of the data;
// the walk stops at an empty string or the end of the data and never reads past
// `count`. A string without U+001F gets the default command.
std::vector<ProjectEntry> DecodeProjectRegister(const wchar_t* units, size_t count);

// The name of the last folder of a path, whatever separators trail it.
std::wstring FolderDisplayName(std::wstring_view path);

// The index of the first entry with the same path (case of A-Z ignored, nothing
// else) and exactly the same command, or -1.
int FindSameProject(const std::vector<ProjectEntry>& projects, std::wstring_view path,
                    std::wstring_view command);

// Status texts of the register commands.
constexpr const wchar_t* kInitialStatusText = L"Pick a command, Add a project, mark it, then LAUNCH.";
constexpr const wchar_t* kRemoveNothingMarkedText = L"Mark project(s) to remove.";
constexpr const wchar_t* kSetCmdNothingMarkedText = L"Mark project(s) to set the command on.";
constexpr const wchar_t* kSetCmdEmptyCommandText = L"Type or pick a command first.";
// ADD, REMOVE or SET CMD changed the list but the registry refused the write.
constexpr const wchar_t* kRegisterNotSavedText = L"Could not save the project register.";
std::wstring AlreadyRegisteredStatusText(std::wstring_view folder);
std::wstring AddedStatusText(std::wstring_view folder, std::wstring_view command);
std::wstring RemovedStatusText(size_t count);
std::wstring CommandSetStatusText(size_t count, std::wstring_view command);
