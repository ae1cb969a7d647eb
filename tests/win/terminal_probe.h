// Message pumping and screen reading for tests that drive terminal windows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "terminal/terminal_session_win.h"

// Runs the message loop until `done` holds or the time is up. One message at a
// time: while a shell floods output the queue is never empty, and draining it
// whole before looking would never look.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
    }
}

inline void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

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
