// The embedded terminal: a child window running PowerShell on a pseudo console.
// The rest of the program knows a terminal only by its window handle and ends
// it by destroying the window.
#pragma once
#include <windows.h>

#include <string>

// Creates the terminal window and starts "powershell.exe -NoLogo" in `folder`
// (empty: the program's current folder). A non-empty `command` is typed into the
// shell at once, followed by a carriage return. The window is returned also when
// the shell fails to start; null only when the window itself cannot be made.
HWND CreateTerminal(HINSTANCE instance, HWND parent, int childId, const std::wstring& folder,
                    const std::wstring& command);

// Types `text` and a carriage return into the shell and focuses the terminal.
// True only when all of it was written to a running shell.
bool TerminalSendLine(HWND terminal, const std::wstring& text);

// True while output arrived within the last 600 ms and the shell has not exited.
bool IsTerminalBusy(HWND terminal);

// Blanks the screen, returns the view to the live screen and sends Ctrl+L.
void ClearTerminal(HWND terminal);
