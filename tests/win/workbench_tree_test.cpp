// The file tree, its watcher and the usage panel inside the real Workbench:
// opened through OpenWorkbench on a temporary folder, with USERPROFILE pointed
// at a temporary profile holding a known metrics file.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/palette.h"
#include "pump.h"
#include "tree_test_support.h"
#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

namespace {

// Every change the Workbench window receives from its watcher, seen on the way in.
std::map<std::wstring, std::vector<uint32_t>> g_received;

LRESULT CALLBACK CountChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_WB_FS_CHANGE && lParam)
        for (const ChangeNotice& c : reinterpret_cast<ChangeNoticeBatch*>(lParam)->changes)
            g_received[LowerCasePathKey(c.path)].push_back(c.action);
    return DefSubclassProc(window, message, wParam, lParam);
}

class WorkbenchTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTempFolder(L"torvex-wbtree-");
        folder = base + L"\\project";
        const std::wstring profile = base + L"\\profile";
        for (const std::wstring& dir : {folder, profile, profile + L"\\.claude", profile + L"\\.claude\\torvex"})
            ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
        WriteBytes(profile + L"\\.claude\\torvex\\metrics.tsv", "42\t1\t17\t0\t63\t0\t1.5\n");
        _wputenv_s(L"USERPROFILE", profile.c_str());
    }
    void TearDown() override
    {
        if (g_workbenchWnd) DestroyWindow(g_workbenchWnd);
        PumpFor(200);
        RemoveTree(base);
    }
    void Open()
    {
        OpenWorkbench(GetModuleHandleW(nullptr), nullptr, folder, L"", false);
        ASSERT_NE(g_workbenchWnd, nullptr);
        SetWindowSubclass(g_workbenchWnd, CountChanges, 77, 0);
        PumpFor(300);
    }
    // Closes the Workbench; true when its watcher thread has ended by the time the close returns.
    bool CloseAndCheckWatcherEnded()
    {
        HANDLE watcher = nullptr;
        if (g_watchThread)
            DuplicateHandle(GetCurrentProcess(), g_watchThread, GetCurrentProcess(), &watcher, SYNCHRONIZE, FALSE, 0);
        const ULONGLONG start = GetTickCount64();
        DestroyWindow(g_workbenchWnd);
        std::printf("figure: closing the Workbench took %llu ms\n", GetTickCount64() - start);
        const bool ended = !watcher || WaitForSingleObject(watcher, 0) == WAIT_OBJECT_0;
        if (watcher) CloseHandle(watcher);
        return ended;
    }

    std::wstring base, folder;
};

TEST_F(WorkbenchTreeTest, TreeWatcherAndPanelInTheWorkbench)
{
    CreateDirectoryW((folder + L"\\src").c_str(), nullptr);
    WriteBytes(folder + L"\\main.cpp", "int main() {}\n");
    Open();

    // The tree is rooted at the project folder, first level loaded.
    const HTREEITEM root = TreeView_GetRoot(g_treeWnd);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetTreeItemPath(root), folder);
    EXPECT_EQ(TreeChildTexts(g_treeWnd, root), (std::vector<std::wstring>{L"src", L"main.cpp"}));
    // The metrics file was read at the creation.
    EXPECT_TRUE(g_usage.loaded);
    EXPECT_EQ(g_usage.fiveHourPercent, 17);

    // A change lights its item, and the window's timer clears it after 2500 ms.
    WriteBytes(folder + L"\\main.cpp", "int main() { return 0; }\n");
    EXPECT_TRUE(PumpUntil([&] { return !g_changeHighlights.empty(); }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return g_changeHighlights.empty(); }, 4000));

    // Closing while the watcher is idle ends its thread within the close.
    EXPECT_TRUE(CloseAndCheckWatcherEnded());
    EXPECT_EQ(g_workbenchWnd, nullptr);

    // An immediate reopen reports each change once.
    g_received.clear();
    Open();
    const std::wstring made = folder + L"\\made";
    CreateDirectoryW(made.c_str(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return g_received.count(LowerCasePathKey(made)) > 0; }, 3000));
    PumpFor(500);
    EXPECT_EQ(g_received[LowerCasePathKey(made)], (std::vector<uint32_t>{1}));
    EXPECT_TRUE(CloseAndCheckWatcherEnded());
}

}  // namespace
