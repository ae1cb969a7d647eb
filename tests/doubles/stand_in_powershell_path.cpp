// Linked into every Windows test program in place of common/powershell_path.cpp:
// the launcher and the terminal start the stand-in shell built next to the
// tests, never the system's PowerShell, wherever the tests run.
#include "common/system_paths.h"

std::wstring SystemPowerShellPath() {
    // The build machine's path; under Wine the Unix root is drive Z:.
    std::wstring path = L"" TORVEX_STAND_IN_POWERSHELL;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}
