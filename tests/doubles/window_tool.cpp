// Drives a top-level window of another process from scripts:
//   window_tool wait  CLASS TITLE TIMEOUT_MS   waits until the window exists
//   window_tool click CLASS TITLE CONTROL_ID    clicks a button of the window
//   window_tool close CLASS TITLE TIMEOUT_MS   sends WM_CLOSE, waits until it is gone
//   window_tool markall CLASS TITLE LIST_ID    marks every row of a multi-select list box
// A TITLE of "-" matches any title.
// Exit code 0 on success, 1 on a time-out or a missing window, 2 on bad usage.
#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const HWND window = FindWindowW(className, title);
        if (window || GetTickCount64() >= deadline) return window;
        Sleep(100);
    }
}

bool ParseNumber(const wchar_t* text, DWORD& value) {
    if (!text || !*text) return false;
    wchar_t* end = nullptr;
    const unsigned long parsed = wcstoul(text, &end, 10);
    if (*end != L'\0') return false;
    value = static_cast<DWORD>(parsed);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD number = 0;
    if (argc != 5 || !ParseNumber(argv[4], number)) return 2;
    const wchar_t* verb = argv[1];
    const wchar_t* className = argv[2];
    const wchar_t* title = wcscmp(argv[3], L"-") == 0 ? nullptr : argv[3];

    if (wcscmp(verb, L"wait") == 0) return WaitForWindow(className, title, number) ? 0 : 1;

    if (wcscmp(verb, L"click") == 0) {
        const HWND window = WaitForWindow(className, title, 5000);
        const HWND button = window ? GetDlgItem(window, static_cast<int>(number)) : nullptr;
        if (!button) return 1;
        SendMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }

    if (wcscmp(verb, L"markall") == 0) {
        const HWND window = WaitForWindow(className, title, 5000);
        const HWND list = window ? GetDlgItem(window, static_cast<int>(number)) : nullptr;
        if (!list) return 1;
        SendMessageW(list, LB_SETSEL, TRUE, -1);
        return 0;
    }

    if (wcscmp(verb, L"close") == 0) {
        const HWND window = FindWindowW(className, title);
        if (!window) return 1;
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
        PostMessageW(window, WM_CLOSE, 0, 0);
        bool gone = false;
        if (process) {
            gone = WaitForSingleObject(process, number) == WAIT_OBJECT_0;
            CloseHandle(process);
        } else {
            const ULONGLONG deadline = GetTickCount64() + number;
            while (IsWindow(window) && GetTickCount64() < deadline) Sleep(100);
            gone = !IsWindow(window);
        }
        return gone ? 0 : 1;
    }
    return 2;
}
