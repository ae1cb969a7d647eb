// Message pumping (pump.h) and screen reading for tests that drive terminal windows.
#pragma once
#include <windows.h>

#include <tlhelp32.h>

#include <functional>
#include <string>

#include "pump.h"
#include "terminal/terminal_session_win.h"

// Every history line and grid row, concatenated: text that wrapped stays whole.
inline std::wstring ScreenText(const TerminalSession* s)
{
    std::wstring text;
    for (const auto& line : s->scrollback)
        for (const TerminalCell& cell : line) text += static_cast<wchar_t>(cell.ch);
    for (const TerminalCell& cell : s->cells) text += static_cast<wchar_t>(cell.ch);
    return text;
}

inline bool ScreenHas(HWND terminal, const std::wstring& needle)
{
    const TerminalSession* s = TerminalFromWindow(terminal);
    return s && ScreenText(s).find(needle) != std::wstring::npos;
}

// Threads of this process.
inline int ThreadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == self;
    CloseHandle(snapshot);
    return count;
}

// Open handles of this process. Wine's GetProcessHandleCount says 0, so the
// handle values are probed instead.
inline DWORD HandleCount()
{
    DWORD count = 0;
    DWORD flags = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4)
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
    return count;
}
