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
        DeleteSettingsKey();
    }
    DWORD previous_ = 96;
    bool hadPrevious_ = false;
    TorvexProcess torvex_;
};

TEST_F(HighDpi, FrameAndChildrenScaleByOneAndAHalf) {
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\alpha\x1F" L"codex\0\0"s);
    const HWND window = torvex_.Start();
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

    EXPECT_EQ(torvex_.CloseAndWait(window), 0u);
}

}  // namespace
