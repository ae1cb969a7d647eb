// Alone in its file: test programs link a stand-in of this one function
// (tests/doubles) so that no test ever starts the system's PowerShell.
#include "common/system_paths.h"

std::wstring SystemPowerShellPath() {
    const UINT needed = GetSystemDirectoryW(nullptr, 0);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), needed);
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return folder + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
}
