// Torvex.exe started as its own process with a prepared register: its window,
// its rows, a change made from outside, and a clean close with exit code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include "console_test_support.h"

using namespace console_test;
using namespace std::string_literals;

namespace {

// Deleting the settings key before and after means each launched Torvex.exe sees only the value
// the test writes.
class TorvexRun : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
    static std::wstring RowText(HWND list, int row) {
        wchar_t text[512] = {};
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        return text;
    }
    TorvexProcess torvex_;
};

TEST_F(TorvexRun, ShowsTheStoredRowsAndClosesCleanly) {
    // Each entry is a path and a command split by \x1F, ended by a null, with a second null
    // closing the list. The rows show only the paths.
    const std::wstring stored = L"C:\\alpha\x1F" L"codex\0D:\\beta \x00E9\x1F" L"aider\0\0"s;
    WriteUnits(L"Projects", REG_MULTI_SZ, stored);
    const HWND window = torvex_.Start();
    ASSERT_NE(window, nullptr);
    const HWND list = GetDlgItem(window, IDC_PROJECT_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(RowText(list, 0), L"C:\\alpha");
    EXPECT_EQ(RowText(list, 1), L"D:\\beta \x00E9");
    // The first row starts selected, the second not.
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 0);

    EXPECT_EQ(torvex_.CloseAndWait(window), 0u);
    std::vector<BYTE> bytes;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Projects", bytes, type));
    // After a clean close, the stored value is unchanged byte for byte.
    EXPECT_EQ(bytes, UnitsAsBytes(stored));
}

TEST_F(TorvexRun, AChangeMadeInTheWindowIsSaved) {
    WriteUnits(L"Projects", REG_MULTI_SZ, L"C:\\alpha\x1F" L"codex\0\0"s);
    const HWND window = torvex_.Start();
    ASSERT_NE(window, nullptr);
    SendMessageW(GetDlgItem(window, IDC_COMMAND_BOX), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"gemini"));
    // BM_CLICK on Set replaces the command of the selected first row. The new value is in the
    // registry once the process has closed.
    SendMessageW(GetDlgItem(window, IDC_SET_CMD), BM_CLICK, 0, 0);
    EXPECT_EQ(torvex_.CloseAndWait(window), 0u);
    std::vector<BYTE> bytes;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Projects", bytes, type));
    EXPECT_EQ(bytes, UnitsAsBytes(L"C:\\alpha\x1F" L"gemini\0\0"s));
}

}  // namespace
