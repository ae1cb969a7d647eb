// Message pumping for tests that wait on windows, timers and watchers.
#pragma once
#include <windows.h>

#include <functional>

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
