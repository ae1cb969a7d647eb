// Shared fixture pieces for the console tests: a clean settings key, an
// in-process console window and a message pump.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "build_path.h"
#include "console/console_state.h"
#include "registry_values.h"
#include "test_registry.h"

namespace console_test {

// Refuses (and fails the test) when the key is the user's real one.
inline void DeleteSettingsKey() { test_registry::DeleteSettingsKey(); }

using registry_values::ReadValue;
using registry_values::StringValueCase;
using registry_values::WriteUnits;
using registry_values::WriteValue;

inline std::vector<BYTE> UnitsAsBytes(const std::wstring& units) {
    const BYTE* begin = reinterpret_cast<const BYTE*>(units.data());
    return std::vector<BYTE>(begin, begin + units.size() * sizeof(wchar_t));
}

inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;  // the console posts it when destroyed
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Resets the console's globals to their values at program start, as each test
// stands for a fresh start of the program.
inline void ResetConsoleGlobals() {
    g_projects.clear();
    g_statusText = kInitialStatusText;
    g_websiteUrl = kPlaceholderWebsiteUrl;
    g_runInWorkbench = false;
    g_hoveredButton = nullptr;
    g_registerChanged = false;
    SetFolderPicker(nullptr);
}

inline HWND CreateTestConsole() {
    ResetConsoleGlobals();
    const HWND console = CreateConsoleWindow(GetModuleHandleW(nullptr));
    PumpMessages();
    return console;
}

inline void CloseTestConsole(HWND console) {
    if (IsWindow(console)) SendMessageW(console, WM_CLOSE, 0, 0);
    PumpMessages();
}

inline std::wstring ListRowText(int row) {
    const LRESULT length = SendMessageW(g_projectList, LB_GETTEXTLEN, row, 0);
    if (length < 0) return L"<none>";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(g_projectList, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

#ifdef TORVEX_EXE_PATH
inline std::wstring TorvexExePath() { return WindowsPathOfBuildFile(L"" TORVEX_EXE_PATH); }

// Torvex.exe run as its own process; ended by force if a test leaves it running.
class TorvexProcess {
public:
    TorvexProcess() = default;
    TorvexProcess(const TorvexProcess&) = delete;
    TorvexProcess& operator=(const TorvexProcess&) = delete;
    ~TorvexProcess() {
        if (!process_.hProcess) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }

    // Starts the program and returns its console window once it is complete, or null.
    HWND Start() {
        std::wstring commandLine = L"\"" + TorvexExePath() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_)) {
            return nullptr;
        }
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetTickCount64() < deadline) {
            // The window can be found while it is still being created; it is
            // complete once shown.
            const HWND window = FindWindowW(kConsoleClassName, kConsoleTitle);
            if (window && IsWindowVisible(window)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process_.dwProcessId) return window;
            }
            Sleep(100);
        }
        return nullptr;
    }

    // Closes the window and waits for the process; its exit code, or 12345 when
    // it did not end in time.
    DWORD CloseAndWait(HWND window) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return 12345;
        DWORD exitCode = 12345;
        GetExitCodeProcess(process_.hProcess, &exitCode);
        return exitCode;
    }

private:
    PROCESS_INFORMATION process_ = {};
};
#endif

}  // namespace console_test
