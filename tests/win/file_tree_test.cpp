// The file tree, the directory watcher and the usage panel under Wine, hosted in
// a parent window of the test's own that routes the tree's notices, the
// watcher's posts and an 80 ms timer the way the Workbench does.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/palette.h"
#include "host_window.h"
#include "memory_canvas.h"
#include "pump.h"
#include "tree_test_support.h"
#include "workbench/workbench_state.h"

// Live allocations through operator new, to see that no change batch is lost.
static std::atomic<long long> g_liveNews{0};
void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++g_liveNews;
    return p;
}
void operator delete(void* p) noexcept
{
    if (!p) return;
    --g_liveNews;
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr COLORREF kGreen = RGB(78, 201, 106);
constexpr COLORREF kRed = RGB(255, 90, 90);

// What the host window saw of the watcher.
struct Seen {
    int batches = 0;
    int queuedBehind = 0;  // batches found already queued behind the one being handled
    std::map<std::wstring, std::vector<uint32_t>> actionsByPath;  // lower-cased
    int ticks = 0;
    ULONGLONG lastTick = 0;
    ULONGLONG longestTickGap = 0;
};
Seen g_seen;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_WB_TREE) return HandleTreeNotify(reinterpret_cast<NMHDR*>(lParam));
        return 0;
    case WM_WB_FS_CHANGE:
        if (lParam) {
            ++g_seen.batches;
            MSG next;
            if (PeekMessageW(&next, window, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_NOREMOVE)) ++g_seen.queuedBehind;
            for (const ChangeNotice& c : reinterpret_cast<ChangeNoticeBatch*>(lParam)->changes)
                g_seen.actionsByPath[LowerCasePathKey(c.path)].push_back(c.action);
        }
        HandleFsChange(wParam, lParam);
        return 0;
    case WM_TIMER: {
        const ULONGLONG now = GetTickCount64();
        if (g_seen.lastTick && now - g_seen.lastTick > g_seen.longestTickGap) g_seen.longestTickGap = now - g_seen.lastTick;
        g_seen.lastTick = now;
        ++g_seen.ticks;
        TickChangeHighlights();
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        folder = MakeTempFolder(L"torvex-tree-");
        ASSERT_FALSE(HasFailure());

        // Hidden: Wine takes two seconds to destroy a shown top-level window.
        host = CreateTestHostWindow(L"TorvexTreeTestHost", L"tree test", WS_OVERLAPPEDWINDOW, 420, 640, HostProc);
        ASSERT_NE(host, nullptr);
        g_treeWnd = CreateWindowExW(0, WC_TREEVIEWW, L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                        TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
                                    0, 0, 400, 600, host, reinterpret_cast<HMENU>(IDC_WB_TREE), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(g_treeWnd, nullptr);
        SendMessageW(g_treeWnd, TVM_SETBKCOLOR, 0, THEME_PANEL);
        SendMessageW(g_treeWnd, TVM_SETTEXTCOLOR, 0, THEME_CREAM);
        g_workbenchWnd = host;
        g_rootFolder = folder;
        g_seen = Seen{};
        SetTimer(host, WB_TIMER, 80, nullptr);
    }

    void TearDown() override
    {
        if (watching) StopDirWatcher();
        if (host) {
            KillTimer(host, WB_TIMER);
            DestroyWindow(host);
        }
        g_changeHighlights.clear();
        g_expandedFolders.clear();
        g_workbenchWnd = nullptr;
        g_treeWnd = nullptr;
        RemoveTree(folder);
    }

    void StartWatching()
    {
        StartDirWatcher();
        watching = g_watchThread != nullptr;
        ASSERT_TRUE(watching) << "the watcher did not start";
        PumpFor(150);  // let the first read be issued
    }
    void StopWatching()
    {
        StopDirWatcher();
        watching = false;
    }

    // The texts of item's children, in order.
    std::vector<std::wstring> Children(HTREEITEM item) { return TreeChildTexts(g_treeWnd, item); }
    HTREEITEM ChildNamed(HTREEITEM item, const std::wstring& name)
    {
        for (auto child = TreeView_GetChild(g_treeWnd, item); child; child = TreeView_GetNextSibling(g_treeWnd, child))
            if (GetTreeItemPath(child) == GetTreeItemPath(item) + L"\\" + name) return child;
        return nullptr;
    }
    bool Highlighted(const std::wstring& path, COLORREF* colour)
    {
        uint32_t c = 0;
        const bool live = FindLiveHighlight(g_changeHighlights, path, GetTickCount64(), &c);
        *colour = c;
        return live;
    }

    std::wstring folder;
    HWND host = nullptr;
    bool watching = false;
};

TEST_F(FileTreeTest, ListsFoldersFirstInCaseInsensitiveOrderWithoutHiddenEntries)
{
    CreateDirectoryW((folder + L"\\b").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\A").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\hiddendir").c_str(), nullptr);
    SetFileAttributesW((folder + L"\\hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteBytes(folder + L"\\Z.txt", "z");
    WriteBytes(folder + L"\\_x.md", "x");
    WriteBytes(folder + L"\\a.txt", "a");
    WriteBytes(folder + L"\\secret.txt", "s");
    SetFileAttributesW((folder + L"\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteBytes(folder + L"\\sys.dat", "y");
    SetFileAttributesW((folder + L"\\sys.dat").c_str(), FILE_ATTRIBUTE_SYSTEM);
    WriteBytes(folder + L"\\A\\inner.txt", "i");
    if (!(GetFileAttributesW((folder + L"\\secret.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "this Wine prefix's file system keeps no hidden attribute";

    SetTreeRoot(folder);
    const HTREEITEM root = TreeView_GetRoot(g_treeWnd);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetTreeItemPath(root), folder);
    EXPECT_EQ(Children(root), (std::vector<std::wstring>{L"A", L"b", L"_x.md", L"a.txt", L"sys.dat", L"Z.txt"}));
    EXPECT_EQ(GetTreeItemPath(ChildNamed(root, L"_x.md")), folder + L"\\_x.md");
    EXPECT_EQ(g_expandedFolders.size(), 1u);

    // A level loads when first expanded, and only once.
    const HTREEITEM a = ChildNamed(root, L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(Children(a).empty());
    TreeView_Expand(g_treeWnd, a, TVE_EXPAND);
    EXPECT_EQ(Children(a), (std::vector<std::wstring>{L"inner.txt"}));
    WriteBytes(folder + L"\\A\\later.txt", "l");
    TreeView_Expand(g_treeWnd, a, TVE_COLLAPSE);
    TreeView_Expand(g_treeWnd, a, TVE_EXPAND);
    EXPECT_EQ(Children(a), (std::vector<std::wstring>{L"inner.txt"}));
    EXPECT_EQ(g_expandedFolders.size(), 2u);

    // Rooting again reads afresh: the new file shows, and A is unloaded again.
    SetTreeRoot(folder);
    EXPECT_EQ(g_expandedFolders.size(), 1u);
    EXPECT_EQ(Children(ChildNamed(TreeView_GetRoot(g_treeWnd), L"A")).size(), 0u);
    TreeView_Expand(g_treeWnd, ChildNamed(TreeView_GetRoot(g_treeWnd), L"A"), TVE_EXPAND);
    EXPECT_EQ(Children(ChildNamed(TreeView_GetRoot(g_treeWnd), L"A")), (std::vector<std::wstring>{L"inner.txt", L"later.txt"}));
}

// A double-click opens only the file under the pointer: not the selected item
// when the click falls on empty space, and never a folder.
TEST_F(FileTreeTest, DoubleClickTargetIsTheFileUnderThePointer)
{
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    WriteBytes(folder + L"\\one.txt", "1");
    WriteBytes(folder + L"\\two.txt", "2");
    SetTreeRoot(folder);
    const HTREEITEM root = TreeView_GetRoot(g_treeWnd);
    const HTREEITEM two = ChildNamed(root, L"two.txt");
    ASSERT_NE(two, nullptr);
    TreeView_SelectItem(g_treeWnd, two);
    auto centre = [&](HTREEITEM item) {
        RECT r = {};
        TreeView_GetItemRect(g_treeWnd, item, &r, TRUE);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    EXPECT_EQ(TreeFileAtPoint(centre(ChildNamed(root, L"one.txt"))), folder + L"\\one.txt");
    EXPECT_EQ(TreeFileAtPoint(centre(two)), folder + L"\\two.txt");
    EXPECT_EQ(TreeFileAtPoint(centre(ChildNamed(root, L"sub"))), L"");
    EXPECT_EQ(TreeFileAtPoint(centre(root)), L"");
    EXPECT_EQ(TreeFileAtPoint(POINT{200, 500}), L"");  // empty space below the items
    RECT label = {};
    TreeView_GetItemRect(g_treeWnd, two, &label, TRUE);
    EXPECT_EQ(TreeFileAtPoint(POINT{label.right + 40, (label.top + label.bottom) / 2}), L"");  // beside the label

    // A listed file deleted since still opens (the editor reports what it finds).
    DeleteFileW((folder + L"\\one.txt").c_str());
    EXPECT_EQ(TreeFileAtPoint(centre(ChildNamed(root, L"one.txt"))), folder + L"\\one.txt");
}

TEST_F(FileTreeTest, MissingFolderGivesAnEmptyRoot)
{
    SetTreeRoot(folder + L"\\nowhere");
    const HTREEITEM root = TreeView_GetRoot(g_treeWnd);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Children(root).empty());
    g_rootFolder = folder + L"\\nowhere";
    StartDirWatcher();
    EXPECT_EQ(g_watchThread, nullptr);
    EXPECT_EQ(g_watchDir.load(), nullptr);
    StopDirWatcher();  // nothing to stop: returns at once
}

TEST_F(FileTreeTest, ChangesColourTheirItemsUntilTheyExpire)
{
    WriteBytes(folder + L"\\keep.txt", "1");
    WriteBytes(folder + L"\\gone.txt", "1");
    WriteBytes(folder + L"\\old.txt", "1");
    SetTreeRoot(folder);
    StartWatching();

    WriteBytes(folder + L"\\New.txt", "new");
    WriteBytes(folder + L"\\keep.txt", "changed");
    DeleteFileW((folder + L"\\gone.txt").c_str());
    MoveFileW((folder + L"\\old.txt").c_str(), (folder + L"\\renamed.txt").c_str());

    struct Expect {
        std::wstring name;
        COLORREF colour;
    } expected[] = {{L"new.txt", kGreen}, {L"keep.txt", kGreen}, {L"gone.txt", kRed}, {L"old.txt", kRed}, {L"renamed.txt", kGreen}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
        COLORREF colour = 0;
        // Looked up with other A-Z cases than the file system reported.
        const std::wstring upper = folder + L"\\" + std::wstring(1, wchar_t(towupper(e.name[0]))) + e.name.substr(1);
        EXPECT_TRUE(PumpUntil([&] { return Highlighted(upper, &colour) && colour == e.colour; }, 3000));
    }

    // The tree draws a listed, changed item in its colour: the item's row holds
    // pixels of that colour (the glyphs), and an unchanged row holds none.
    PumpFor(100);
    MemoryCanvas canvas(400, 600);
    SendMessageW(g_treeWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
    auto rowHas = [&](const wchar_t* name, COLORREF colour) {
        RECT row = {};
        const HTREEITEM item = ChildNamed(TreeView_GetRoot(g_treeWnd), name);
        if (!item || !TreeView_GetItemRect(g_treeWnd, item, &row, TRUE)) return false;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right && x < canvas.width; ++x)
                if (canvas.At(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(rowHas(L"keep.txt", kGreen));
    EXPECT_TRUE(rowHas(L"gone.txt", kRed));
    EXPECT_FALSE(rowHas(L"keep.txt", kRed));

    // After 2500 ms every highlight is gone and the map is empty again.
    COLORREF colour = 0;
    EXPECT_TRUE(PumpUntil([&] { return g_changeHighlights.empty(); }, 4000));
    EXPECT_FALSE(Highlighted(folder + L"\\keep.txt", &colour));
}

// Closing while the watcher waits ends it at once, not after the 2000 ms grace;
// a watcher started right after reports each change once, on the new folder only.
TEST_F(FileTreeTest, StopIsPromptAndAReopenReportsEachChangeOnce)
{
    const std::wstring second = folder + L"\\second";
    CreateDirectoryW(second.c_str(), nullptr);
    ULONGLONG slowest = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        g_rootFolder = (round % 2) ? second : folder;
        StartWatching();
        HANDLE thread = nullptr;
        DuplicateHandle(GetCurrentProcess(), g_watchThread, GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0);
        const ULONGLONG start = GetTickCount64();
        StopWatching();
        slowest = std::max(slowest, GetTickCount64() - start);
        // Ended within the stop, not left running past its wait.
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_EQ(g_watchThread, nullptr);
    }
    std::printf("figure: slowest stop of an idle watcher %llu ms\n", slowest);

    g_rootFolder = folder;
    StartWatching();
    g_seen = Seen{};
    const std::wstring made = folder + L"\\made";
    CreateDirectoryW(made.c_str(), nullptr);
    CreateDirectoryW((second + L"\\inner").c_str(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return g_seen.actionsByPath.count(LowerCasePathKey(made)); }, 3000));
    PumpFor(500);
    EXPECT_EQ(g_seen.actionsByPath[LowerCasePathKey(made)], (std::vector<uint32_t>{kActionAdded}));
    // Only this watcher reports, and only with its own root in front.
    for (const auto& [path, actions] : g_seen.actionsByPath)
        EXPECT_EQ(path.rfind(LowerCasePathKey(folder) + L"\\", 0), 0u);
}

// A build-like flood of 10,000 writes to 200 files: the window keeps its timer
// going, batches stay few, and after the stop every batch has been freed.
// (Wine reports no changes below the watched folder's first level, so the
// flood lands in the root itself.)
TEST_F(FileTreeTest, FloodOfChangesNeitherHangsNorLeaks)
{
    SetTreeRoot(folder);
    const long long baseline = g_liveNews;
    StartWatching();

    constexpr int kFiles = 200;
    constexpr int kWritesPerFile = 50;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<HANDLE> files;
        for (int i = 0; i < kFiles; ++i)
            files.push_back(CreateFileW((folder + L"\\obj" + std::to_wstring(i) + L".o").c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        for (int round = 0; round < kWritesPerFile; ++round)
            for (HANDLE file : files) {
                DWORD written = 0;
                ::WriteFile(file, "object code\n", 12, &written, nullptr);
            }
        for (HANDLE file : files) CloseHandle(file);
        done = true;
    });
    const ULONGLONG start = GetTickCount64();
    PumpUntil([&] { return done.load(); }, 120000);
    const ULONGLONG writing = GetTickCount64() - start;
    writer.join();
    PumpUntil([&] { return g_seen.actionsByPath.size() >= size_t(kFiles); }, 5000);
    PumpFor(500);
    std::printf("figure: %d writes to %d files in %llu ms; %d batches, %zu paths seen; longest gap between timer ticks %llu ms\n",
                kFiles * kWritesPerFile, kFiles, writing, g_seen.batches, g_seen.actionsByPath.size(), g_seen.longestTickGap);
    EXPECT_TRUE(done.load());
    EXPECT_EQ(g_seen.actionsByPath.size(), size_t(kFiles));
    EXPECT_GT(g_seen.ticks, 0);
    EXPECT_LT(g_seen.batches, kFiles * kWritesPerFile / 10) << "changes were not batched";
    EXPECT_EQ(g_seen.queuedBehind, 0) << "the watcher queued a second batch before the first was taken";
    EXPECT_FALSE(g_changeHighlights.empty());

    // Pending work of the watcher itself is gone once it has stopped.
    StopWatching();
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, host, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_NOREMOVE));
    g_changeHighlights.clear();
    g_seen = Seen{};
    if (!HasFailure()) {
        EXPECT_EQ(g_liveNews, baseline);
    }
}

// Batches already queued when the Workbench closes are freed by the stop.
TEST_F(FileTreeTest, StopFreesBatchesStillQueued)
{
    StartWatching();
    const long long before = g_liveNews;
    WriteBytes(folder + L"\\one.txt", "1");
    // Wait for the post without receiving it.
    MSG msg;
    const ULONGLONG end = GetTickCount64() + 3000;
    while (!PeekMessageW(&msg, host, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_NOREMOVE) && GetTickCount64() < end) Sleep(10);
    ASSERT_TRUE(PeekMessageW(&msg, host, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_NOREMOVE)) << "no batch was posted";
    StopWatching();
    EXPECT_FALSE(PeekMessageW(&msg, host, WM_WB_FS_CHANGE, WM_WB_FS_CHANGE, PM_NOREMOVE));
    EXPECT_LE(g_liveNews, before);
}

// A batch whose post fails (its window is gone) is freed by the watcher.
TEST_F(FileTreeTest, FailedPostsFreeTheirBatch)
{
    const long long baseline = g_liveNews;
    StartWatching();
    KillTimer(host, WB_TIMER);
    DestroyWindow(host);
    host = nullptr;
    g_treeWnd = nullptr;
    g_workbenchWnd = nullptr;
    for (int i = 0; i < 20; ++i) {
        WriteBytes(folder + L"\\lost" + std::to_wstring(i) + L".txt", "x");
        Sleep(20);
    }
    Sleep(300);
    StopWatching();
    EXPECT_EQ(g_seen.batches, 0);
    EXPECT_EQ(g_liveNews, baseline);
}

// Figures for the notes, not a check: how long expanding each folder named in
// TORVEX_EXPAND_FOLDERS (';'-separated, children of one parent) takes.
//   file_tree_tests.exe --gtest_also_run_disabled_tests --gtest_filter=*Measure*
TEST_F(FileTreeTest, DISABLED_MeasureFolderExpansion)
{
    wchar_t list[4096] = {};
    if (!GetEnvironmentVariableW(L"TORVEX_EXPAND_FOLDERS", list, 4096)) GTEST_SKIP() << "TORVEX_EXPAND_FOLDERS is not set";
    std::wstring rest = list;
    while (!rest.empty()) {
        const size_t cut = rest.find(L';');
        const std::wstring path = rest.substr(0, cut);
        rest = cut == std::wstring::npos ? L"" : rest.substr(cut + 1);
        const std::wstring parent = path.substr(0, path.find_last_of(L'\\'));
        SetTreeRoot(parent);
        HTREEITEM item = ChildNamed(TreeView_GetRoot(g_treeWnd), path.substr(parent.size() + 1));
        ASSERT_NE(item, nullptr);
        LARGE_INTEGER frequency, before, after;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&before);
        TreeView_Expand(g_treeWnd, item, TVE_EXPAND);
        QueryPerformanceCounter(&after);
        std::printf("figure: expanding %ls (%zu items) took %.1f ms\n", path.c_str(), Children(item).size(),
                    1000.0 * double(after.QuadPart - before.QuadPart) / double(frequency.QuadPart));
    }
}

// Figures for the notes: 10,000 files created in the watched folder while the
// window runs its timer.
TEST_F(FileTreeTest, DISABLED_MeasureFloodOfCreations)
{
    SetTreeRoot(folder);
    StartWatching();
    constexpr int kFiles = 10000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kFiles; ++i) {
            const HANDLE file = CreateFileW((folder + L"\\new" + std::to_wstring(i) + L".o").c_str(), GENERIC_WRITE, 0,
                                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            CloseHandle(file);
        }
        done = true;
    });
    const ULONGLONG start = GetTickCount64();
    PumpUntil([&] { return done.load(); }, 600000);
    const ULONGLONG writing = GetTickCount64() - start;
    writer.join();
    PumpFor(1000);
    std::printf("figure: %d files created in %llu ms; %d batches, %zu paths seen; %d ticks, longest gap between ticks %llu ms\n",
                kFiles, writing, g_seen.batches, g_seen.actionsByPath.size(), g_seen.ticks, g_seen.longestTickGap);
}

// ---- usage panel ----

class UsagePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_metricsPath = TempPath(L"torvex-metrics-" + std::to_wstring(GetCurrentProcessId()) + L".tsv");
        g_workbenchDpi = 96;
        g_workbenchUiFont = CreateFontW(-13, 0, 0, 0, 600, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                        CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
        g_workbenchMonoFont = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                          CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Consolas");
    }
    void TearDown() override
    {
        DeleteFileW(g_metricsPath.c_str());
        DeleteObject(g_workbenchUiFont);
        DeleteObject(g_workbenchMonoFont);
        g_usage = UsageMetrics{};
    }
    // Paints the panel of a 300 x 120 rectangle at (0, 0).
    void Paint(MemoryCanvas& canvas)
    {
        const RECT panel = {0, 0, 300, 120};
        DrawUsagePanel(canvas.dc, panel);
    }
    // The colour in the middle of row r's bar at x.
    static COLORREF Bar(const MemoryCanvas& canvas, int row, int x) { return canvas.At(x, 26 + 29 * row + 15 + 4); }
};

TEST_F(UsagePanelTest, BarsOfAKnownMetricsFile)
{
    WriteBytes(g_metricsPath, "85\t1\t84\t0\t150\t0\t1e300\r\nignored\n");
    LoadUsageMetrics();
    ASSERT_TRUE(g_usage.loaded);
    MemoryCanvas canvas(300, 120);
    Paint(canvas);
    // Bars run from x 8 over 284 pixels: 85% fills 241, 84% fills 238, 150% all.
    EXPECT_EQ(Bar(canvas, 0, 9), RGB(205, 49, 49));
    EXPECT_EQ(Bar(canvas, 0, 8 + 240), RGB(205, 49, 49));
    EXPECT_EQ(Bar(canvas, 0, 8 + 242), THEME_INK);
    EXPECT_EQ(Bar(canvas, 1, 9), RGB(214, 176, 78));
    EXPECT_EQ(Bar(canvas, 1, 8 + 237), RGB(214, 176, 78));
    EXPECT_EQ(Bar(canvas, 1, 8 + 239), THEME_INK);
    EXPECT_EQ(Bar(canvas, 2, 8 + 282), RGB(205, 49, 49));
    // Outline, panel and the top line.
    EXPECT_EQ(canvas.At(8, 26 + 15), THEME_BRONZE);
    EXPECT_EQ(canvas.At(150, 0), THEME_BRONZE);
    EXPECT_EQ(canvas.At(295, 110), THEME_PANEL);
}

TEST_F(UsagePanelTest, GreenLevelEmptyColumnAndPlaceholder)
{
    WriteBytes(g_metricsPath, "59\t0\t\t0\t0\t0\t");
    LoadUsageMetrics();
    MemoryCanvas canvas(300, 120);
    Paint(canvas);
    EXPECT_EQ(Bar(canvas, 0, 9), RGB(78, 201, 106));
    EXPECT_EQ(Bar(canvas, 1, 9), THEME_INK);  // empty column: no level
    EXPECT_EQ(Bar(canvas, 2, 9), THEME_INK);  // 0%: no level

    DeleteFileW(g_metricsPath.c_str());
    LoadUsageMetrics();
    EXPECT_FALSE(g_usage.loaded);
    MemoryCanvas empty(300, 120);
    Paint(empty);
    EXPECT_EQ(Bar(empty, 0, 9), THEME_PANEL);  // no bars under the placeholder
}

// An outside writer replaces the file by renaming over it; the reader's share
// mode must not be what makes that fail.
TEST_F(UsagePanelTest, ReadsFilesOpenedForDeleteByTheirWriter)
{
    WriteBytes(g_metricsPath, "1\t0\t2\t0\t3\t0\t4");
    const HANDLE writer = CreateFileW(g_metricsPath.c_str(), GENERIC_READ | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    LoadUsageMetrics();
    CloseHandle(writer);
    EXPECT_TRUE(g_usage.loaded);
    EXPECT_EQ(g_usage.sevenDayPercent, 3);
}

}  // namespace
