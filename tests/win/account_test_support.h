// Account tests: a clean account state, a local stand-in for the web service
// and a driver for the modal account window.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "account/account.h"
#include "account/account_window.h"
#include "common/settings_key.h"
#include "tests/doubles/http_double.h"

namespace account_test {

// Signed out, nothing stored: a first start of the program.
inline void ResetAccount() {
    SignOut();
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

inline void WriteApiBase(const std::wstring& url) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"ApiBase", REG_SZ, url.c_str(),
                    static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
}

inline HttpDoubleReply Reply(unsigned status, const std::string& body) {
    HttpDoubleReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

inline size_t CountRequests(const HttpDouble& server, const std::string& target) {
    size_t count = 0;
    for (const HttpDoubleRequest& request : server.Requests()) count += request.target == target;
    return count;
}

// The web service on this machine, with the account signed in to it.
class SignedInService {
public:
    SignedInService() {
        EXPECT_TRUE(server.Start());
        WriteApiBase(server.Url(L""));
        EXPECT_TRUE(SaveAccount(L"test-token", L"bob"));
    }
    ~SignedInService() { SignOut(); }

    // The usage reports received, once `expected` have arrived (or after 10 s)
    // and a short while longer, in which a stray extra one would arrive.
    size_t UsageReports(size_t expected) {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (CountRequests(server, "/api/usage") < expected && GetTickCount64() < deadline) Sleep(20);
        Sleep(300);
        return CountRequests(server, "/api/usage");
    }

    HttpDouble server;
};

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline HWND WaitForAccountWindow(DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        const HWND window = FindWindowW(kAccountClassName, nullptr);
        if (window && IsWindowVisible(window)) return window;
        Sleep(10);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

inline bool WaitForWindowGone(HWND window, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (IsWindow(window)) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
    return true;
}

// Runs `show` (which opens the modal window on this thread) while `drive`
// works the window from another thread, as a user would. A window that the
// driver leaves open is closed after 10 s, failing the test, so no test hangs.
inline void WithAccountWindow(const std::function<void()>& show, const std::function<void(HWND)>& drive) {
    std::thread driver([&] {
        const HWND window = WaitForAccountWindow();
        if (!window) {
            ADD_FAILURE() << "the account window did not open";
            return;
        }
        drive(window);
        if (!WaitForWindowGone(window)) {
            ADD_FAILURE() << "the account window stayed open";
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    });
    show();
    driver.join();
}

inline void WithAccountWindow(HWND owner, const std::function<void(HWND)>& drive) {
    WithAccountWindow([owner] { ShowAccountWindow(GetModuleHandleW(nullptr), owner); }, drive);
}

// Sets a field as if typed; from the driver thread.
inline void Type(HWND window, int id, const std::wstring& text) {
    SendMessageW(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A button's command, as its click sends it; returns once it has been handled.
inline void Press(HWND window, int id) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// A key press through the message queue, where dialog navigation sees it.
inline void PressKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// The sign-in layout's status text; empty while there is no such label.
inline std::wstring StatusText() {
    const HWND label = g_accountStatusLabel;
    return label ? WindowText(label) : std::wstring();
}

}  // namespace account_test
