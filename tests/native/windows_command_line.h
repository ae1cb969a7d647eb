// The Windows rules for splitting a command line into arguments, as
// CommandLineToArgvW applies them to everything after the program's name, and
// the typed commands the launcher tests run through them. No <windows.h>: the
// native tests split with this, the Windows tests check it against the system.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace windows_command_line {

// 2n backslashes before a double quote give n backslashes and the quote opens or
// closes a quoted run; 2n+1 give n backslashes and a literal quote; backslashes
// before anything else are literal. Inside a quoted run "" is one literal quote.
inline std::vector<std::wstring> SplitArguments(std::wstring_view text) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if ((c == L' ' || c == L'\t') && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == L'\\') {
            size_t count = 0;
            while (i < text.size() && text[i] == L'\\') {
                ++count;
                ++i;
            }
            if (i < text.size() && text[i] == L'"') {
                current.append(count / 2, L'\\');
                if (count % 2 == 1) {
                    current += L'"';
                    ++i;
                }
            } else {
                current.append(count, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == L'"') {
                current += L'"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

// Commands as a user types them into the command box.
inline const wchar_t* const kTypedCommands[] = {
    L"claude --dangerously-skip-permissions",
    L"claude \"fix the bug\"",
    L"say \\\"hi\\\"",
    L"cd C:\\tools\\",
    L"echo \"C:\\dir\\\\\" x\\\\\\\"y C:\\two\\\\",
    L"",
    L"aider --message \"caf\u00e9 \u65e5\u672c\" 'it''s' \u00bb \U0001F916",
};

}  // namespace windows_command_line
