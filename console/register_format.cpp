/*
 * Converts the project list to and from the unit sequence stored as a REG_MULTI_SZ value, and
 * holds the fixed agent command list whose first entry is the default. Decoding accepts data that
 * lacks its final terminators and entries without the U+001F separator; those entries get the
 * default command. Path matching and folder display names use no Windows calls, and the case
 * folding touches only ASCII a-z. The status texts of ADD, REMOVE and SET CMD are built from these
 * helpers.
 */
#include "console/register_format.h"

const wchar_t* const g_agentCommands[kAgentCommandCount] = {
    L"claude --dangerously-skip-permissions",
    L"claude",
    L"codex",
    L"gemini",
    L"aider",
    L"cursor-agent",
};

std::wstring EncodeProjectRegister(const std::vector<ProjectEntry>& projects) {
    std::wstring units;
    for (const ProjectEntry& entry : projects) {
        units += entry.path;
        units += kRegisterFieldSeparator;
        units += entry.command;
        // Example: one entry with path C:\p and command x encodes as C:\p, U+001F, x, U+0000, and
        // then the closing U+0000 added below.
        units += L'\0';
    }
    units += L'\0';
    return units;
}

std::vector<ProjectEntry> DecodeProjectRegister(const wchar_t* units, size_t count) {
    std::vector<ProjectEntry> projects;
    size_t at = 0;
    // An empty string, meaning two terminators in a row, ends the walk, as does the end of the
    // data.
    while (at < count && units[at] != L'\0') {
        size_t end = at;
        while (end < count && units[end] != L'\0') ++end;
        const std::wstring_view text(units + at, end - at);
        // Only the first U+001F splits the entry, so any later one stays inside the command.
        const size_t separator = text.find(kRegisterFieldSeparator);
        if (separator == std::wstring_view::npos) {
            projects.push_back({std::wstring(text), g_agentCommands[0]});
        } else {
            projects.push_back({std::wstring(text.substr(0, separator)),
                                std::wstring(text.substr(separator + 1))});
        }
        at = end + 1;  // past the terminator (or past the end when there was none)
    }
    return projects;
}

namespace {
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Subtracting 32 maps a-z onto A-Z; letters outside ASCII keep their case.
wchar_t FoldAsciiCase(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    }
    return true;
}
}  // namespace

std::wstring FolderDisplayName(std::wstring_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    const size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring_view::npos) return std::wstring(path);
    return std::wstring(path.substr(last + 1));
}

int FindSameProject(const std::vector<ProjectEntry>& projects, std::wstring_view path,
                    std::wstring_view command) {
    for (size_t i = 0; i < projects.size(); ++i) {
        // The path must match with ASCII case ignored, while the command must match exactly.
        if (EqualsIgnoringAsciiCase(projects[i].path, path) && projects[i].command == command) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::wstring AlreadyRegisteredStatusText(std::wstring_view folder) {
    return L"Already in the register: " + std::wstring(folder);
}

std::wstring AddedStatusText(std::wstring_view folder, std::wstring_view command) {
    return L"Added: " + FolderDisplayName(folder) + L"  \x203A  " + std::wstring(command);
}

std::wstring RemovedStatusText(size_t count) {
    return L"Removed " + std::to_wstring(count) + L" project(s).";
}

std::wstring CommandSetStatusText(size_t count, std::wstring_view command) {
    return L"Command set on " + std::to_wstring(count) + L" project(s): " + std::wstring(command);
}
