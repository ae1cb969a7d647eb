/*
 * Builds the PowerShell command lines that the launcher hands to ShellExecuteW, and the status
 * texts it shows. For an external session, the folder is first escaped for a single-quoted
 * PowerShell literal and then joined with the project's command into one script. That whole script
 * is then quoted as one Windows command-line argument, so the two escapes nest in that order.
 * DirectoryOfPath splits a folder off a path, and the other functions join fixed wording with a
 * count, URL or path.
 */
#include "console/launch_text.h"

namespace {
// The ASCII apostrophe and the four typographic quotes all end a single-quoted PowerShell string,
// so each of them must be doubled; every other character passes through.
bool IsSingleQuote(wchar_t c) {
    return c == L'\'' || c == L'\x2018' || c == L'\x2019' || c == L'\x201A' || c == L'\x201B';
}
}  // namespace

std::wstring EscapePowerShellSingleQuotes(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        // The character is kept and then repeated, so a folder such as O'Neil becomes O''Neil and
        // reads back as one literal.
        escaped += c;
        if (IsSingleQuote(c)) escaped += c;
    }
    return escaped;
}

std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
    std::wstring quoted = L"\"";
    // Backslashes are held back and counted, because how many to emit depends on the character
    // that follows them.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a double quote follows them.
        const size_t count = c == L'"' ? backslashes * 2 + 1 : backslashes;
        quoted.append(count, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote must not be escaped by trailing backslashes.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring ExternalSessionParameters(std::wstring_view folder, std::wstring_view command) {
    // Set-Location runs first so the command starts in the project folder; -LiteralPath keeps
    // characters such as [ in the path from being read as wildcards.
    std::wstring script = L"Set-Location -LiteralPath '";
    script += EscapePowerShellSingleQuotes(folder);
    script += L"'; ";
    script += command;
    return L"-NoExit -NoLogo -ExecutionPolicy Bypass -Command " + QuoteCommandLineArgument(script);
}

std::wstring StatuslineInstallerParameters(std::wstring_view scriptPath) {
    return L"-NoExit -ExecutionPolicy Bypass -File " + QuoteCommandLineArgument(scriptPath);
}

std::wstring DirectoryOfPath(std::wstring_view path) {
    const size_t last = path.find_last_of(L"\\/");
    // A bare name such as x.exe has no separator and maps to "."; C:\app\x.exe gives C:\app.
    if (path.empty() || last == std::wstring_view::npos) return L".";
    return std::wstring(path.substr(0, last));
}

std::wstring WorkbenchLaunchedText(int count) {
    return std::to_wstring(count) + L" agent(s) started in the Workbench.";
}

std::wstring ExternalLaunchedText(int count) {
    return std::to_wstring(count) + L" external session(s) launched.";
}

std::wstring OpeningWebsiteText(std::wstring_view url) { return L"Opening " + std::wstring(url); }

std::wstring WebsiteFailedText(std::wstring_view url) { return L"Could not open " + std::wstring(url); }

std::wstring FolderMissingText(std::wstring_view path) {
    return L"Not a folder: " + std::wstring(path);
}

std::wstring OpenFolderFailedText(std::wstring_view path) {
    return L"Could not open the folder " + std::wstring(path);
}
