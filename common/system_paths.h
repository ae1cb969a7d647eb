// Full paths the programs rely on, found without fixed-size truncation.
#pragma once
#include <windows.h>

#include <string>

// The running module's full path (the buffer grows until the path fits); empty on failure.
std::wstring GetModulePath(HMODULE module);

// Windows PowerShell under the system folder, so the search order can never pick
// a powershell.exe lying in the program's or the current folder; empty on failure.
// Defined alone in powershell_path.cpp.
std::wstring SystemPowerShellPath();
