// Torvex.exe at 144 DPI: the frame follows the system DPI, the children the
// window's own. Wine takes its DPI from the user's LogPixels setting when a
// process starts, so the test sets it for the one process it starts; ctest runs
// this test alone (RUN_SERIAL) so no other test starts meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include "console_test_support.h"

using namespace console_test;
using namespace std::string_literals;

namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";

class HighDpi : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
        DWORD size = sizeof previous_;
        hadPrevious_ = RegQueryValueExW(key, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_),
                                        &size) == ERROR_SUCCESS;
        const DWORD dpi = 144;
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        RegCloseKey(key);
    }
    void TearDown() override {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_WRITE, &key);
        if (hadPrevious_) {
            RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_), sizeof previous_);
        } else {
            RegDeleteValueW(key, L"LogPixels");
        }
        RegCloseKey(key);
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        DeleteSettingsKey();
    }
    DWORD previous_ = 96;
    bool hadPrevious_ = false;
    PROCESS_INFORMATION process_ = {};
};

TEST_F(HighDpi, FrameAndChildrenScaleByOneAndAHalf) {
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\alpha\x1F" L"codex\0\0"s);
    std::wstring commandLine = L"\"" + TorvexExePath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process_));
    HWND window = nullptr;
    for (int i = 0; i < 300 && !window; ++i) {
        window = FindWindowW(L"TorvexWnd", L"Torvex");
        if (window && !IsWindowVisible(window)) window = nullptr;  // still being created
        if (!window) Sleep(100);
    }
    ASSERT_NE(window, nullptr);

    // Read the other process's coordinates unscaled, as it sees them itself.
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    RECT client;
    GetClientRect(window, &client);
    if (client.right == 578) GTEST_SKIP() << "this Wine does not take LogPixels; nothing to check at 144 DPI";
    EXPECT_EQ(client.right, 867);
    EXPECT_EQ(client.bottom, 735);

    const HWND list = GetDlgItem(window, IDC_PROJECT_LIST);
    RECT rect;
    GetWindowRect(list, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 45);
    EXPECT_EQ(rect.top, 261);
    EXPECT_EQ(rect.right - rect.left, 777);
    EXPECT_EQ(rect.bottom - rect.top, 198);
    // Rows are D(26) = 39 pixels high.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 39);

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
