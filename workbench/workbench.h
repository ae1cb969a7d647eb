// The Workbench's one entry for the console.
#pragma once
#include <windows.h>

#include <string>

// Opens the Workbench rooted at folder, or brings it to the front and, with
// autorun, adds a tab running command there. Both strings are copied.
void OpenWorkbench(HINSTANCE instance, HWND owner, const std::wstring& folder,
                   const std::wstring& command, bool autorun);
